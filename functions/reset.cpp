// Every state struct of this folder, reset in one place (see reset.h).
#include "functions/reset.h"

#include "functions/account.h"
#include "functions/assets.h"
#include "functions/badges.h"
#include "functions/comments.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/frame.h"
#include "functions/hooks.h"
#include "functions/input_map.h"
#include "functions/options_panel.h"
#include "functions/pad_menu.h"
#include "functions/replay_files.h"
#include "functions/score_tables.h"
#include "functions/scores.h"
#include "functions/setup_file.h"
#include "functions/sound.h"
#include "music/music_state.h"
#include "state/reset.h"

void ResetFrameworkState() {
  ResetSharedState();
  ResetMusicState();
  ResetDisplayState();
  ResetAssetState();
  ResetSoundState();
  ResetBadgeState();
  ResetDrawState();
  ResetFrame();
  ResetCommentState();
  ResetJoystickState();
  ResetPadMenu();
  ResetReplayFiles();
  ResetScoreState();
  ResetUniqueKey();
  ResetScoreTableState();
  ResetOptionsPanelState();
  ResetHooks();
  ResetAccount();
  ResetOnlineSetup();
}
