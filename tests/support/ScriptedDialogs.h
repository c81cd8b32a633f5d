#pragma once

// Dialogs whose answers a test writes down in advance, and which remember
// everything they showed. An answer list that runs out answers like a user who
// cancels (No, "", or closing the dialog).

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/ActionDialogs.h"
#include "platform/Dialogs.h"

namespace veltrix::platform {

/// Answers both the platform's dialogs and the Step 3 commands' questions, so
/// one object records every dialog in the order it opened.
class ScriptedDialogs final : public Dialogs, public actions::ActionDialogs {
 public:
  using DeleteMethod = actions::DeleteMethod;
  using LastCopyAnswer = actions::LastCopyAnswer;
  using NewNameValidator = actions::NewNameValidator;

  // The answers, taken from the front.
  std::deque<bool> yesNoAnswers;  // for AskYesNo and AskYesNoDefaultNo, in turn
  std::deque<std::string> folderAnswers;
  std::deque<std::string> saveAnswers;
  std::deque<std::optional<DeleteMethod>> deleteAnswers;
  std::deque<LastCopyAnswer> lastCopyAnswers;  // for AskKeepOneOfEach; none left: Cancel
  std::deque<bool> undoAnswers;                // for ShowInformationOfferingUndo; none left: OK
  /// Each entry is one click on Yes with that text; the dialog stays open while
  /// the validator refuses the text, so later entries are further tries.
  std::deque<std::string> renameAnswers;

  // What was shown, in order.
  std::vector<std::string> informations;
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  std::vector<std::string> warnings;  // AskYesNoDefaultNo
  std::vector<std::string> folderTitles;
  std::vector<std::string> saveTitles;
  std::vector<std::string> saveFilters;
  int deleteDialogs = 0;
  std::vector<std::string> lastCopyQuestions;
  std::vector<std::string> undoOffers;  // texts shown with an Undo button
  std::vector<std::string> renamePrefills;

  /// Every dialog in the order it opened, as "kind: text".
  std::vector<std::string> log;

  void ShowInformation(std::string_view text) override {
    informations.emplace_back(text);
    log.push_back("information: " + std::string(text));
  }
  void ShowMessage(std::string_view text) override {
    messages.emplace_back(text);
    log.push_back("message: " + std::string(text));
  }
  bool AskYesNo(std::string_view question) override {
    questions.emplace_back(question);
    log.push_back("question: " + std::string(question));
    return Take(yesNoAnswers).value_or(false);
  }
  bool AskYesNoDefaultNo(std::string_view question) override {
    warnings.emplace_back(question);
    log.push_back("warning: " + std::string(question));
    return Take(yesNoAnswers).value_or(false);
  }
  LastCopyAnswer AskKeepOneOfEach(std::string_view question) override {
    lastCopyQuestions.emplace_back(question);
    log.push_back("last copies: " + std::string(question));
    return Take(lastCopyAnswers).value_or(LastCopyAnswer::Cancel);
  }
  bool ShowInformationOfferingUndo(std::string_view text) override {
    undoOffers.emplace_back(text);
    informations.emplace_back(text);
    log.push_back("information with undo: " + std::string(text));
    return Take(undoAnswers).value_or(false);
  }
  std::string BrowseForFolder(std::string_view title) override {
    folderTitles.emplace_back(title);
    log.push_back("folder: " + std::string(title));
    return Take(folderAnswers).value_or(std::string());
  }
  std::string AskSaveFileName(std::string_view title, std::string_view filter) override {
    saveTitles.emplace_back(title);
    saveFilters.emplace_back(filter);
    log.push_back("save: " + std::string(title));
    return Take(saveAnswers).value_or(std::string());
  }
  std::optional<DeleteMethod> AskDeleteMethod() override {
    ++deleteDialogs;
    log.push_back("delete dialog");
    return Take(deleteAnswers).value_or(std::nullopt);
  }
  std::optional<std::string> AskNewFileName(std::string_view currentName,
                                            const NewNameValidator& validate) override {
    renamePrefills.emplace_back(currentName);
    log.push_back("rename dialog: " + std::string(currentName));
    while (auto typed = Take(renameAnswers)) {
      const std::optional<std::string> refusal = validate ? validate(*typed) : std::nullopt;
      if (!refusal) return typed;
      ShowInformation(*refusal);
    }
    return std::nullopt;
  }

 private:
  template <typename T>
  static std::optional<T> Take(std::deque<T>& answers) {
    if (answers.empty()) return std::nullopt;
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
};

}  // namespace veltrix::platform
