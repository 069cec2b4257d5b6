// The modeless progress dialog of long operations: a caption, two message lines, a bar and a
// percentage. The operation runs on the user-interface thread and advances the dialog step by
// step; every change repaints the dialog at once. The functions taking a dialog pointer accept
// nullptr where noted (the caller of showProgressDlg does not test its result).
#pragma once

#include <QLabel>
#include <QProgressBar>

#include "ui/baseForms.h"

namespace vg::ui {

class TProgressDlg : public TBaseForm {
 public:
  explicit TProgressDlg(QWidget* owner = nullptr);

  // The window caption; an empty one shows the main window's caption.
  void setCaption(const QString& t);
  void setCaptions(const QString& t, const QString& s0, const QString& s1);
  bool start(QWidget* owner, Integer stp, Integer val, bool showTop);
  Integer incStep(Integer d);
  Integer getPercent() const { return ProgressBar1->value(); }
  Integer curValue() const { return value; }

  // These accept a missing dialog, do nothing then and answer 0.
  static void setMsg1(TProgressDlg* dlg, const QString& t);
  static void setMsg2(TProgressDlg* dlg, const QString& t);
  static Integer reset(TProgressDlg* dlg, Integer stp, Integer val);
  static Integer setStep(TProgressDlg* dlg, Integer v);
  // Also accepts a missing dialog (nothing, 0), like setStep.
  static Integer incStep(TProgressDlg* dlg, Integer d);

  QProgressBar* ProgressBar1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;

 private:
  QWidget* ownerForm = nullptr;
  Integer steps = 1;
  Integer value = 0;
};

// The main window whose caption an empty dialog caption shows; set by the program's start-up.
void setProgressMainWindow(QWidget* mainWindow);

// Makes this dialog the progress hook of the engine's file operations (start-up): the dialog
// over the main window, and a pump that repaints without delivering user input.
void installProgressHooks();

// Creates, captions and starts the dialog; nullptr when that fails. The caller frees it.
TProgressDlg* showProgressDlg(QWidget* owner, Integer steps, const QString& msg1,
                              const QString& msg2, bool showTop);

}  // namespace vg::ui
