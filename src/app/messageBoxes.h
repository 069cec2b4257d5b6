// The program's message boxes and its two ways of handing something to the desktop.
//
// Warning and error boxes carry the caption "warning (product)" and choose their owner; in
// render or viewer mode they never show: a replay that is playing is ended with code 10
// instead, and before a main window exists nothing happens at all. Information and
// confirmation dialogs show in every mode. All boxes go through one presenter, which tests
// replace.
#pragma once

#include <QString>

#include <string_view>

#include "base/types.h"

class QWidget;

namespace vg::app {

// Icon flags of showMessageBox (the MB_ICON* values).
inline constexpr Cardinal kMbIconError = 0x10;
inline constexpr Cardinal kMbIconQuestion = 0x20;
inline constexpr Cardinal kMbIconWarning = 0x30;
inline constexpr Cardinal kMbIconInformation = 0x40;

// Buttons of askConfirmation, any combination.
enum MsgDlgButton : Cardinal {
  mbYes = 1u << 0,
  mbNo = 1u << 1,
  mbOK = 1u << 2,
  mbCancel = 1u << 3,
  mbAbort = 1u << 4,
  mbRetry = 1u << 5,
  mbIgnore = 1u << 6,
};

// Modal results.
enum ModalResult : Integer {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
};

struct BoxRequest {
  enum class Kind { Message, Information, Confirmation };
  Kind kind = Kind::Message;
  QString text;              // as the caller formatted it; a carriage return breaks the line
  QString caption;           // Message: completed; the others: empty (the toolkit's own)
  Cardinal flags = 0;        // Message and Confirmation: the icon flags
  Cardinal buttons = 0;      // Confirmation: MsgDlgButton set
  QWidget* owner = nullptr;  // Message: nullptr means the desktop
};

class BoxPresenter {
 public:
  virtual ~BoxPresenter() = default;
  // Shows the box modally; the modal result (Message boxes: ignored).
  virtual Integer present(const BoxRequest& request) = 0;
};

// Installs a presenter (nullptr: the Qt message boxes) and answers the one it replaces.
BoxPresenter* setBoxPresenter(BoxPresenter* presenter);

// "%s (%s)" of the word for warning and the product's name.
// One of our UTF-16 texts as a QString.
inline QString str(const char16_t* s) { return QString::fromUtf16(s); }

QString defaultBoxCaption();

// Owner nullptr and caption empty take the defaults (the active window, else the main
// window, else the desktop; defaultBoxCaption()).
void showMessageBox(const QString& text, Cardinal flags, QWidget* owner = nullptr,
                    const QString& caption = QString());
void showError(const QString& text);
void showWarning(const QString& text);
void showWarningBox(const QString& text, QWidget* owner = nullptr,
                    const QString& caption = QString());
void showInformation(const QString& text);
Integer askYesNoCancel(const QString& text);
// The question's icon: kMbIconQuestion or kMbIconInformation.
Integer askConfirmation(const QString& text, Cardinal buttons, Cardinal icon = kMbIconQuestion);

// Opens a local file or folder with the desktop's handler; False when it does not exist or
// the desktop refuses.
bool shellOpen(const QString& path);
// Opens a web address in the user's browser; False when the address is not valid or the
// desktop refuses.
bool openHyperlink(const QString& address);

// The engine's warning hook: shows the text as showWarning does.
void showEngineWarning(std::u16string_view text);
// The engine's OK/Cancel question: a warning box with both buttons; true for OK. Unattended
// runs show no box and answer Cancel.
bool askEngineWarningOkCancel(std::u16string_view text);
// The engine's Yes/No questions: Yes answers true; an unattended run answers No.
bool askEngineYesNo(std::u16string_view text);

}  // namespace vg::app
