// The calls up into the layers above the framework (see hooks.h).
#include "functions/hooks.h"

#include "platform/platform.h"

namespace {
HookTable Hooks;
}  // namespace

void SetHooks(const HookTable& hooks) {
  Hooks = hooks;
}

void ResetHooks() {
  Hooks = HookTable{};
}

void DrawBackground() {
  if (Hooks.DrawBackground) Hooks.DrawBackground();
}

void FinishRun() {
  if (Hooks.Finish) Hooks.Finish();
  platform::EndRun(0);
}

void AddScore(int points) {
  if (Hooks.AddScore) Hooks.AddScore(points);
}
