#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/win_main.h"
#include "platform/encoding.h"
#include "platform/path_layer.h"

int main(int argc, char** argv) {
  // A stage or replay file to play at once; names come in as UTF-8, the program works in CP932.
  // The program's folder is the game folder, whatever directory it was started from.
  std::string argument = argc > 1 ? argv[1] : "";
  if (!EnterProgramFolder(argument)) {
    std::fprintf(stderr, "velmaroth: cannot enter the program's folder (%s)\n", std::strerror(errno));
    return 1;
  }
  std::string commandLine = Utf8ToCp932(argument);
  return WinMain(nullptr, nullptr, commandLine.c_str(), SW_SHOWDEFAULT);
}
