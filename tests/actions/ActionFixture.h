#pragma once

// A Step 3 context over real temporary files, with scripted dialogs and
// recording stand-ins for the desktop services.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "actions/ActionContext.h"
#include "paths/PathHelpers.h"
#include "support/ScriptedDialogs.h"
#include "support/RecordingPlatform.h"
#include "platform/NamedPaths.h"
#include "platform/Yielder.h"
#include "platform/posix/PosixFileOperations.h"
#include "results/ResultRow.h"
#include "support/RecordingStep3Surface.h"
#include "support/ScannedNow.h"
#include "support/TempTree.h"

namespace veltrix::actions {

/// PosixFileOperations whose RemoveFile refuses chosen paths with EACCES, as a
/// file in use or protected would (root ignores permissions, so tests can't
/// rely on them).
class RefusingFileOperations : public platform::PosixFileOperations {
 public:
  platform::FsStatus RemoveFile(const platform::ScannedFile& file, std::string_view token) override {
    if (refuseRemove.count(std::string(file.path)) != 0) {
      return platform::FsError::System(EACCES, "removing", std::string(file.path));
    }
    return PosixFileOperations::RemoveFile(file, token);
  }
  std::set<std::string> refuseRemove;
};

class ActionTest : public ::testing::Test {
 protected:
  /// A row for a file, as the list building makes it.
  static results::ResultRow RowFor(const std::string& fullPath, int group, bool checked,
                                   std::string sizeText = "1 bytes") {
    results::ResultRow row;
    row.fullPath = fullPath;
    row.fileName = paths::GetFileNamePart(fullPath);
    row.folder = paths::GetFolderPart(fullPath);
    row.group = group;
    row.sizeText = std::move(sizeText);
    row.checked = checked;
    row.record = testing::ScannedNow(fullPath).record;
    return row;
  }

  ActionContext Context() {
    CommandHooks hooks{[this] { calls.push_back("disable"); },
                       [this] { calls.push_back("enable"); },
                       [this] { calls.push_back("summary"); },
                       [this] { calls.push_back("clear"); }};
    return ActionContext{rows, surface, dialogs, dialogs, files, trash, clipboard, shell, yielder, hooks};
  }

  std::vector<bool> Managed() const {
    std::vector<bool> managed;
    for (const auto& row : rows.rows()) managed.push_back(row.managed);
    return managed;
  }

  static bool Exists(const std::string& path) { return platform::PathExists(path); }

  testing::TempTree tree;
  results::ResultList rows;
  results::RecordingStep3Surface surface;
  platform::ScriptedDialogs dialogs;
  RefusingFileOperations files;
  platform::RecordingTrash trash;
  platform::RecordingClipboard clipboard;
  platform::RecordingShell shell;
  platform::CountingYielder yielder;
  /// The hooks the commands ran, in order.
  std::vector<std::string> calls;
};

}  // namespace veltrix::actions
