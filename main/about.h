// The About text of the title screen.
#pragma once

// Stores the 37 About lines in App.Credit[1..37]; App.credits ends at 38.
void StoreCredits();
