#include <windows.h>

#include "platform/program_entry.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_text, int) {
  return GuiProgramMain(command_text != nullptr ? command_text : "");
}
