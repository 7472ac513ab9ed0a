// The digest of a replay's game, over a fixed encoding of what decides the game.
#include "server/verify/replay_digest.h"

#include <sodium.h>

#include <cstdint>

#include "game/replay.h"

namespace scored {

namespace {

// Names the encoding below: a change to it gets a new text, so digests of two encodings
// never meet.
constexpr char kEncoding[] = "vornic replay game 1";

class Digest {
 public:
  explicit Digest(std::string_view encoding) {
    crypto_generichash_init(&state_, nullptr, 0, crypto_generichash_BYTES);
    Add(encoding);
  }
  void Add(std::string_view bytes) {
    crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(bytes.data()),
                              bytes.size());
  }
  // Eight bytes, low first.
  void Add(int64_t n) {
    unsigned char bytes[8];
    for (int k = 0; k < 8; ++k) {
      bytes[k] = static_cast<unsigned char>(static_cast<uint64_t>(n) >> (8 * k));
    }
    crypto_generichash_update(&state_, bytes, sizeof bytes);
  }
  std::string Hex() {
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash_final(&state_, out, sizeof out);
    static_assert(2 * sizeof out == kReplayDigestDigits);
    char hex[2 * sizeof out + 1];
    sodium_bin2hex(hex, sizeof hex, out, sizeof out);
    return hex;
  }

 private:
  crypto_generichash_state state_;
};

}  // namespace

std::string ReplayDigest(std::string_view bytes) {
  const ReadReplay read = DecodeReplay(bytes);
  if (!read.ok()) return "";
  const Replay& r = read.replay;
  Digest d(kEncoding);
  for (int64_t n : {int64_t{r.rules}, int64_t{r.week}, int64_t{r.difficulty}, r.score,
                    int64_t{r.level}, r.steps}) {
    d.Add(n);
  }
  // Runs of equal controls joined, so each run differs from the one before.
  int64_t controls = -1, length = 0;
  for (const ControlRun& run : r.runs) {
    if (run.controls != controls && length > 0) {
      d.Add(controls);
      d.Add(length);
      length = 0;
    }
    controls = run.controls;
    length += run.length;
  }
  d.Add(controls);
  d.Add(length);
  return d.Hex();
}

}  // namespace scored
