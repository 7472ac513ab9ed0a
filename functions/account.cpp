// The player's name and the online account.
#include "functions/account.h"

namespace {
// The setters overwrite one file-local record in place, so the const reference Account, bound to
// it once, shows readers each change at once.
AccountState Player;
}  // namespace

const AccountState& Account = Player;

void SetMyName(const std::string& name) {
  Player.MyName = name;
}

void SetRegName(const std::string& name) {
  Player.RegName = name;
}

void SetRegPass(const std::string& pass) {
  Player.RegPass = pass;
}

void SetOnlineName(const std::string& name) {
  Player.OnlineName = name;
}

void ResetAccount() {
  Player = AccountState{};
}
