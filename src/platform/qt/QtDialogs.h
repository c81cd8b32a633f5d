#pragma once

#include <string>
#include <string_view>

#include "platform/Dialogs.h"

class QWidget;

namespace veltrix::platform {

/// Message boxes and modal dialogs with Qt widgets, owned by `owner` (which
/// may be set later, once the main window exists). Message boxes are titled
/// "Veltrix".
class QtDialogs final : public Dialogs {
 public:
  explicit QtDialogs(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }

  void ShowInformation(std::string_view text) override;
  void ShowMessage(std::string_view text) override;
  bool AskYesNo(std::string_view question) override;
  bool AskYesNoDefaultNo(std::string_view question) override;
  /// The chosen folder as the file system's bytes.
  std::string BrowseForFolder(std::string_view title) override;
  std::string AskSaveFileName(std::string_view title, std::string_view filter) override;

 private:
  QWidget* owner_ = nullptr;
};

}  // namespace veltrix::platform
