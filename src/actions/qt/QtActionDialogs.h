#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "actions/ActionDialogs.h"

class QWidget;

namespace veltrix::platform {
class Dialogs;
}

namespace veltrix::actions {

/// The Step 3 commands' questions with Qt widgets, owned by `owner` (which may
/// be set later, once the main window exists). Message boxes are titled
/// "Veltrix"; the rename dialog's refusals are told through `messages`.
class QtActionDialogs final : public ActionDialogs {
 public:
  explicit QtActionDialogs(platform::Dialogs& messages, QWidget* owner = nullptr)
      : messages_(messages), owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }

  LastCopyAnswer AskKeepOneOfEach(std::string_view question) override;
  bool ShowInformationOfferingUndo(std::string_view text) override;
  std::optional<DeleteMethod> AskDeleteMethod() override;
  std::optional<std::string> AskNewFileName(std::string_view currentName,
                                            const NewNameValidator& validate) override;

 private:
  platform::Dialogs& messages_;
  QWidget* owner_ = nullptr;
};

}  // namespace veltrix::actions
