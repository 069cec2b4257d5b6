/*
 * Turns warnings, errors, notes and questions into BoxRequest values and hands them to the one
 * current presenter, which is the Qt one until setBoxPresenter swaps it. Message boxes and the
 * engine's questions look at the render settings first: in render or viewer mode a message is only
 * noted and a playing replay is quit, while an engine question is answered with false. Information
 * and confirmation calls skip that test and always reach the presenter. Local paths and web
 * addresses take a separate route, through QDesktopServices.
 */
#include "app/messageBoxes.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include "app/appStrings.h"
#include "app/commandLine.h"
#include "app/mainWindowLink.h"
#include "app/renderRun.h"

namespace vg::app {
namespace {

// The pair goes first: replacing single returns first would turn "a\r\nb" into two line breaks.
QString forDisplay(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

QMessageBox::Icon iconOf(Cardinal flags) {
  // Only the icon bits count, so 0x31 is read as 0x30 and gives the warning icon.
  switch (flags & 0xF0) {
    case kMbIconError:
      return QMessageBox::Critical;
    case kMbIconQuestion:
      return QMessageBox::Question;
    case kMbIconWarning:
      return QMessageBox::Warning;
    case kMbIconInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// Read in both directions: from the requested set to Qt's buttons, and from the pressed Qt button
// to the modal result. A button without a row here would never be shown.
constexpr struct {
  MsgDlgButton button;
  QMessageBox::StandardButton qt;
  ModalResult result;
} kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},
    {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},
    {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},
    {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
};

class QtBoxPresenter : public BoxPresenter {
 public:
  Integer present(const BoxRequest& r) override {
    using Kind = BoxRequest::Kind;
    if (r.kind == Kind::Message) {
      QMessageBox box(iconOf(r.flags), r.caption, forDisplay(r.text), QMessageBox::Ok, r.owner);
      box.exec();
      return mrOk;
    }
    // Apart from the information icon, a confirmation gets the question icon whatever its flags
    // say.
    const bool information = r.kind == Kind::Information || r.flags == kMbIconInformation;
    QMessageBox box(information ? QMessageBox::Information : QMessageBox::Question, QString(),
                    forDisplay(r.text), QMessageBox::NoButton, QApplication::activeWindow());
    if (r.kind == Kind::Information) {
      box.setStandardButtons(QMessageBox::Ok);
    } else {
      QMessageBox::StandardButtons set;
      for (const auto& b : kButtons) {
        if (r.buttons & b.button) set |= b.qt;
      }
      box.setStandardButtons(set);
    }
    const auto pressed = QMessageBox::StandardButton(box.exec());
    for (const auto& b : kButtons) {
      if (b.qt == pressed) return b.result;
    }
    // Reached when the pressed button has no row in the table; a question then counts as
    // cancelled.
    return r.kind == Kind::Information ? mrOk : mrCancel;
  }
};

QtBoxPresenter gQtPresenter;
BoxPresenter* gPresenter = &gQtPresenter;

}  // namespace

// The presenter is not owned, so it must outlive its installation. Passing the returned pointer
// back restores the previous one.
BoxPresenter* setBoxPresenter(BoxPresenter* presenter) {
  BoxPresenter* old = gPresenter;
  gPresenter = presenter != nullptr ? presenter : &gQtPresenter;
  return old;
}

QString defaultBoxCaption() {
  // Both texts go in with one arg call, so a "%2" inside the first would not be replaced.
  return QStringLiteral("%1 (%2)").arg(QString::fromUtf16(kStrWarning),
                                       QString::fromUtf16(kProductName));
}

void showMessageBox(const QString& text, Cardinal flags, QWidget* owner, const QString& caption) {
  const RenderSettings& rs = renderSettings();
  if (rs.renderMode || rs.viewerMode) {
    // An unattended run must not wait for a click: a playing replay ends with code 10, and the
    // box's text is the reason the run gives.
    noteSuppressedBox(text);
    if (MainWindowLink* main = mainWindow()) {
      // Without a main window, a draw window or a playing replay, noting the text is all that
      // happens.
      if (DrawWindowLink* dw = main->activeDrawWindow(); dw != nullptr && dw->eventPlaying()) {
        dw->renderQuit(dw->eventPath(), 10);
      }
    }
    return;
  }
  BoxRequest r;
  r.kind = BoxRequest::Kind::Message;
  r.text = text;
  r.flags = flags;
  r.caption = caption.isEmpty() ? defaultBoxCaption() : caption;
  r.owner = owner;
  if (r.owner == nullptr) r.owner = QApplication::activeWindow();
  if (r.owner == nullptr && mainWindow() != nullptr) r.owner = mainWindow()->widget();
  gPresenter->present(r);
}

void showError(const QString& text) { showMessageBox(text, kMbIconError); }
void showWarning(const QString& text) { showMessageBox(text, kMbIconWarning); }
void showWarningBox(const QString& text, QWidget* owner, const QString& caption) {
  showMessageBox(text, kMbIconWarning, owner, caption);
}

void showInformation(const QString& text) {
  BoxRequest r;
  r.kind = BoxRequest::Kind::Information;
  r.text = text;
  gPresenter->present(r);
}

Integer askYesNoCancel(const QString& text) {
  return askConfirmation(text, mbYes | mbNo | mbCancel);
}

Integer askConfirmation(const QString& text, Cardinal buttons, Cardinal icon) {
  BoxRequest r;
  r.kind = BoxRequest::Kind::Confirmation;
  r.text = text;
  r.buttons = buttons;
  r.flags = icon;
  return gPresenter->present(r);
}

bool shellOpen(const QString& path) {
  if (path.isEmpty() || !QFileInfo::exists(path)) return false;
  // A file URL needs an absolute path, so a relative one is resolved against the current folder.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool openHyperlink(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  // "page.html" parses as a valid relative URL, so the scheme is tested as well.
  if (!url.isValid() || url.scheme().isEmpty()) return false;
  return QDesktopServices::openUrl(url);
}

void showEngineWarning(std::u16string_view text) {
  showWarning(QString::fromUtf16(text.data(), qsizetype(text.size())));
}

bool askEngineWarningOkCancel(std::u16string_view text) {
  const RenderSettings& rs = renderSettings();
  // No presenter is asked here, so an unattended run goes on at once with the refusing answer.
  if (rs.renderMode || rs.viewerMode) return false;
  return askConfirmation(QString::fromUtf16(text.data(), qsizetype(text.size())),
                         mbOK | mbCancel) == mrOk;
}

bool askEngineYesNo(std::u16string_view text) {
  const RenderSettings& rs = renderSettings();
  if (rs.renderMode || rs.viewerMode) return false;
  return askConfirmation(QString::fromUtf16(text.data(), qsizetype(text.size())), mbYes | mbNo) ==
         mrYes;
}

}  // namespace vg::app
