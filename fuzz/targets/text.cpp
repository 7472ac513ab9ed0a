// Fuzz target for the text helpers every reader of the game's formats is built on.
#include "functions/text.h"

#include <string>

#include "fuzz/targets/input.h"
#include "fuzz/targets/targets.h"

namespace fuzz {

int FuzzText(const uint8_t* data, size_t size) {
  Input in(data, size);
  const int field = in.Int();
  const int alsospace = in.Byte() & 1;
  const std::string separator = in.Text(4);
  const std::string text = in.Rest();
  SplitText(text, separator, field, alsospace);
  IniLeft(text);
  IniRight(text);
  Hex2Int(text);
  ToInt(text);
  MoneyDisplay(field, separator);
  XorDecrypt(XorEncrypt(text));
  QuRVrunch(text);
  QuRVrunch(QRVrunch(text));
  if (Trim(text).size() > text.size() || Upper(text).size() != text.size())
    Fail("text: Trim or Upper changed the length wrongly");
  return 0;
}

}  // namespace fuzz
