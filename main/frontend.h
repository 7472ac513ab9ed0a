// The title screen loop.
#pragma once

// Runs the title screen until Escape, then closes the game through Finish.
[[noreturn]] void FrontEnd();
