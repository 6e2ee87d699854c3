/*
 * Shows the toolkit's file chooser as a modal dialog and hands the choice back as CP932 text with
 * backslashes. Opening and saving share one path: the request is checked, the chooser is built
 * from it, and the owner window is disabled while the modal loop waits for the response handler to
 * fill an answer held on the stack. The chosen names are then packed into the caller's buffer,
 * closed by two NULs. That buffer is written only on success, so a FALSE return leaves it as it
 * was.
 */
#include "platform/gtk_file_chooser.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/gtk_dialog.h"
#include "platform/window_state.h"
#include "platform/path_layer.h"
#include "platform/platform_log.h"

namespace {

std::string ProgramPath(const std::string& hostUtf8) {
  std::string p = Utf8ToCp932(hostUtf8);
  std::replace(p.begin(), p.end(), '/', '\\');  // 0x2F is never the second byte of a CP932 pair
  return p;
}

// Empty pieces are dropped, so "*.a;;*.b;" gives two patterns. After a trailing ';' start equals
// the size, where substr is still valid and gives an empty piece.
std::vector<std::string> SplitPatterns(const std::string& patterns) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string one = patterns.substr(start, end - start);
    if (!one.empty()) out.push_back(one);
    start = end + 1;
  }
  return out;
}

void AddFilters(GtkFileChooser* chooser, const char* filter) {
  if (!filter) return;
  const char* p = filter;
  // Walks name and pattern strings in turn: "Maps", NUL, "*.map", NUL, NUL gives one filter. An
  // empty string in either place ends the walk, so a name without patterns adds no filter.
  while (*p) {
    std::string name = p;
    p += name.size() + 1;
    if (!*p) break;
    std::string patterns = p;
    p += patterns.size() + 1;
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, Cp932ToUtf8(name).c_str());
    for (const std::string& pattern : SplitPatterns(patterns)) {
      std::string utf8 = Cp932ToUtf8(pattern);
      gtk_file_filter_add_pattern(f, utf8.c_str());
      // Projects come from Windows, where names match whatever their case.
      std::string upper = utf8;
      // The cast matters: toupper is undefined for negative values, which bytes above 0x7F would
      // give where char is signed.
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (upper != utf8) gtk_file_filter_add_pattern(f, upper.c_str());
    }
    gtk_file_chooser_add_filter(chooser, f);
  }
}

void SetInitialFolder(GtkFileChooser* chooser, const char* initialDir) {
  if (!initialDir || !*initialDir) return;
  std::error_code ec;
  // GTK wants a full path here, while the program may name a folder relative to the working
  // directory. The error_code forms don't throw, so a bad or missing folder just leaves the
  // chooser at its own default.
  std::filesystem::path dir = std::filesystem::absolute(HostPath(initialDir), ec);
  if (!ec && std::filesystem::is_directory(dir, ec))
    gtk_file_chooser_set_current_folder(chooser, dir.c_str());
}

// The modal loop watches the answered flag by reference, and the response handler writes through a
// pointer to this object, so it must outlive the dialog.
struct ChooserAnswer {
  bool answered = false;
  gint response = GTK_RESPONSE_NONE;
  std::vector<std::string> names;
};

// The names are the ones chosen when the button was pressed: the listing, still loading in
// the background, may move the selection before the modal loop sees the answer.
void OnResponse(GtkDialog* dialog, gint response, gpointer data) {
  auto* answer = static_cast<ChooserAnswer*>(data);
  // The first response wins; a later one can't replace the names already taken.
  if (answer->answered) return;
  answer->answered = true;
  answer->response = response;
  if (response != GTK_RESPONSE_ACCEPT) return;
  // The list and its strings belong to the caller: each string is copied and freed, then the list
  // itself.
  GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
  for (GSList* f = files; f; f = f->next) {
    answer->names.push_back(static_cast<char*>(f->data));
    g_free(f->data);
  }
  g_slist_free(files);
}

BOOL Run(FileDialogParams* params, bool save) {
  if (!params || !params->file || params->fileSize == 0) return FALSE;
  if (!GtkAvailable()) {
    PlatformLog("file dialog not shown (no display): cancelled");
    return FALSE;
  }
  if (ModalRunsCancelled()) {
    PlatformLog("file dialog not shown (the program is closing): cancelled");
    return FALSE;
  }
  std::string title = Cp932ToUtf8(params->title ? params->title : "");
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      title.c_str(), nullptr, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      "_Cancel", GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // Saving always yields one name at most, so the folder-and-names form below arises only when
  // opening.
  bool multi = !save && (params->flags & OFN_ALLOWMULTISELECT);
  gtk_file_chooser_set_select_multiple(chooser, multi);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, (params->flags & OFN_OVERWRITEPROMPT) != 0);
  AddFilters(chooser, params->filter);
  SetInitialFolder(chooser, params->initialDir);
  // The buffer counts as input only when saving. strnlen stops at its size in case no NUL is in
  // it.
  if (save && params->file[0]) {
    std::string proposed(params->file, strnlen(params->file, params->fileSize));
    gtk_file_chooser_set_current_name(chooser, Cp932ToUtf8(proposed).c_str());
  }

  HWND owner = params->owner;
  // Remembered so that an owner which was already disabled, for instance by an outer dialog, is
  // not enabled by this one closing.
  BOOL ownerWasEnabled = owner ? IsWindowEnabled(owner) : FALSE;
  if (owner) EnableWindow(owner, FALSE);
  ChooserAnswer answer;
  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &answer);
  gtk_widget_show_all(dialog);
  PresentModal(dialog);
  // This also returns when the modal runs are cancelled; answered is then still false and names
  // stays empty, which ends as a cancel.
  RunModalLoop(answer.answered);

  std::vector<std::string> names = std::move(answer.names);
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  if (owner) EnableWindow(owner, ownerWasEnabled);
  NotifyModalEnded();
  if (names.empty()) return FALSE;

  std::string out;
  if (names.size() == 1) {
    std::string path = names[0];
    // With defaultExt "map", "/g/a" becomes "/g/a.map", while "/g/a.txt" keeps its own extension.
    if (save && params->defaultExt && *params->defaultExt && std::filesystem::path(path).extension().empty()) {
      // Appended piece by piece: "." + string trips a false -Wrestrict of GCC 12 at -O3.
      path += '.';
      path += Cp932ToUtf8(params->defaultExt);
    }
    out = ProgramPath(path);
    out.push_back('\0');
  } else {
    // The folder comes from the first name: "/g/a.map" and "/g/b.map" give "\g", "a.map", "b.map",
    // each followed by a NUL.
    std::filesystem::path folder = std::filesystem::path(names[0]).parent_path();
    out = ProgramPath(folder.string());
    out.push_back('\0');
    for (const std::string& n : names) {
      out += ProgramPath(std::filesystem::path(n).filename().string());
      out.push_back('\0');
    }
  }
  out.push_back('\0');
  // The size includes both closing NULs, so a path of 8 bytes needs a buffer of at least 10.
  if (out.size() > params->fileSize) {
    PlatformLog("file dialog: the chosen name is too long");
    return FALSE;
  }
  std::memcpy(params->file, out.data(), out.size());
  return TRUE;
}

}  // namespace

BOOL GetOpenFileNameA(FileDialogParams* params) { return Run(params, false); }
BOOL GetSaveFileNameA(FileDialogParams* params) { return Run(params, true); }
