// The About text of the title screen.
#pragma once
#include <string>

// Stores the 37 About lines as Credit(1) to Credit(37); credits() ends at 38, an empty line.
void StoreCredits();
// The About line n (1 to credits()); empty before StoreCredits.
const std::string& Credit(int n);
int credits();
// No About text, as before StoreCredits.
void ResetCredits();
