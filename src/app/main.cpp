#include <string>

#include "app/win_main.h"
#include "platform/encoding.h"

int main(int argc, char** argv) {
  // A stage or replay file to play at once; names come in as UTF-8, the program works in CP932.
  std::string commandLine = argc > 1 ? Utf8ToCp932(argv[1]) : std::string();
  return WinMain(nullptr, nullptr, commandLine.c_str(), SW_SHOWDEFAULT);
}
