// The player's name and the online account. The score file restores them (scores.cpp),
// name entry takes the name, the Online tab the account; everyone else only reads them.
#pragma once
#include <string>

// The player's name until they type another.
inline constexpr char kDefaultName[] = "Player";

struct AccountState {
  std::string MyName = kDefaultName;
  std::string RegName;
  std::string RegPass;
  // The account name of this run's successful login; empty until then. Name entry offers it
  // in place of the default name.
  std::string OnlineName;
};

// Read-only: the setters below are the only way to change it.
extern const AccountState& Account;

void SetMyName(const std::string& name);
void SetRegName(const std::string& name);
void SetRegPass(const std::string& pass);
void SetOnlineName(const std::string& name);

// The default name and no account, as at the start of a run.
void ResetAccount();
