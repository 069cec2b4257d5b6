// The version box: a frameless popup with the program's picture, name and version, the memory
// in use of the machine, the process's address space and the swap, and a line about the latest
// published version (a link to the download page when a newer one was reported). Enter,
// Escape, a press anywhere but on the link, or another window taking the activation closes it.
#pragma once

#include <QImage>
#include <QLabel>
#include <QWidget>

#include <cstdint>

#include "profile/appProfile.h"
#include "ui/baseForms.h"

namespace vg::app {

// Used and total bytes as the box shows them (used = total − available).
struct SMemoryStatus {
  std::uint64_t physTotal = 0, physAvail = 0;
  std::uint64_t virtualTotal = 0, virtualAvail = 0;
  std::uint64_t pageTotal = 0, pageAvail = 0;
};
// The user address space the process's size is set against: 128 TiB.
inline constexpr std::uint64_t kUserAddressSpace = std::uint64_t(128) << 40;
// From the texts of /proc/meminfo (MemTotal, MemAvailable; SwapTotal, SwapFree as the page
// file) and /proc/self/status (VmSize against the user address space); missing lines give 0.
SMemoryStatus parseMemoryStatus(const QByteArray& meminfo, const QByteArray& status);
SMemoryStatus systemMemoryStatus();

// "%4d B" below 1 KiB, else "%4.2f KB", "%4.2f MB" or "%4.2f GB" by the largest unit reached.
QString FormatMemorySize(std::uint64_t n);

// The download page the newer version's link opens.
extern const char* const kDownloadPageAddress;

class TFormAbout final : public ui::TDialogBaseForm {
 public:
  TFormAbout(const CAppProfile& profile, const SMemoryStatus& memory, QWidget* parent = nullptr);

  QLabel* BoxImage;
  QLabel* LblVersion;
  QLabel* LblPhys;
  QLabel* LblVirtual;
  QLabel* LblPageFile;
  QLabel* LinkLblLatestVersion;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // A press at the form's point: on the link nothing, elsewhere the box closes.
  void FormMouseDown(const QPoint& at);
  QImage FImage;
};

// Shows the box on the profile and the system's memory; true when it closed with the result 1.
bool ShowAboutDialog(const CAppProfile& profile);

}  // namespace vg::app
