#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <string>

#include "platform/shell_link.h"

namespace platform {
namespace {

// Loads, resolves without user interface and reads the target of the
// shortcut |path| through |link|.
HRESULT LoadAndResolve(IShellLinkA* link, const std::string& path,
                       std::string* target) {
  IPersistFile* file = nullptr;
  HRESULT result =
      link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (FAILED(result)) return result;
  const int size =
      ::MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, path.c_str(), -1, nullptr, 0);
  std::wstring wide(size > 0 ? size : 1, L'\0');
  if (size == 0 || ::MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, path.c_str(),
                                         -1, &wide[0], size) == 0) {
    result = HRESULT_FROM_WIN32(::GetLastError());
  } else {
    result = file->Load(wide.c_str(), STGM_READ);
  }
  if (SUCCEEDED(result)) result = link->Resolve(nullptr, SLR_NO_UI);
  if (SUCCEEDED(result)) {
    char buffer[MAX_PATH + 1] = {};
    WIN32_FIND_DATAA found;
    result = link->GetPath(buffer, sizeof buffer, &found, 0);
    if (result == S_OK) *target = buffer;
  }
  file->Release();
  return result;
}

}  // namespace

int32_t ResolveShellLink(const std::string& path, std::string* target) {
  IShellLinkA* link = nullptr;
  HRESULT result = ::CoCreateInstance(CLSID_ShellLink, nullptr,
                                      CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                      reinterpret_cast<void**>(&link));
  if (FAILED(result)) return result;
  result = LoadAndResolve(link, path, target);
  link->Release();
  return result;
}

}  // namespace platform
