/*
 * Builds and runs the modal version box: a picture, the program version, three memory rows and the
 * outcome of the latest version check. The memory figures travel from two /proc texts through a
 * key lookup into one status record, sampled once before the window opens, so they do not change
 * while it is shown. The version line depends on the profile as it stands when the form is built.
 * Key, mouse and focus handling all end the dialog with result 1.
 */
#include "app/aboutDialog.h"

#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>

#include "app/mainForm.h"
#include "app/versionCheck.h"

// Stays at global scope because Q_INIT_RESOURCE cannot be used inside a namespace.
static void initAboutBoxPictures() { Q_INIT_RESOURCE(vg_app_pictures); }

namespace vg::app {
namespace {

constexpr const char16_t* kStrCheckingLatest = u"最新バージョンを確認しています...";
constexpr const char16_t* kStrLatestInUse = u"お使いのバージョンは最新です";
constexpr Cardinal kLatestHidden = 1;

// The first line with the key directly followed by a colon decides; a longer name sharing the
// prefix is passed over. "MemTotal:   2048 kB" gives 2048 * 1024 = 2097152 bytes. A missing key or
// an unparsable number gives 0.
std::uint64_t kibValue(const QByteArray& text, const char* key) {
  for (const QByteArray& line : text.split('\n')) {
    if (!line.startsWith(key) || line.size() <= qsizetype(qstrlen(key)) ||
        line[qsizetype(qstrlen(key))] != ':')
      continue;
    const QList<QByteArray> parts = line.mid(qsizetype(qstrlen(key)) + 1).simplified().split(' ');
    bool ok = false;
    const qulonglong v = parts.isEmpty() ? 0 : parts[0].toULongLong(&ok);
    return ok ? std::uint64_t(v) * 1024 : 0;
  }
  return 0;
}

QByteArray readProcFile(const char* path) {
  QFile f(QString::fromLatin1(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString usedOfTotal(std::uint64_t total, std::uint64_t avail) {
  // The values are unsigned, so an available figure above the total is shown as 0 used instead of
  // wrapping round.
  const std::uint64_t used = total >= avail ? total - avail : 0;
  return QStringLiteral("%1 / %2").arg(FormatMemorySize(used), FormatMemorySize(total));
}

}  // namespace

const char* const kDownloadPageAddress = "https://verdigrain.example.org/download/";

SMemoryStatus parseMemoryStatus(const QByteArray& meminfo, const QByteArray& status) {
  SMemoryStatus m;
  m.physTotal = kibValue(meminfo, "MemTotal");
  m.physAvail = kibValue(meminfo, "MemAvailable");
  m.pageTotal = kibValue(meminfo, "SwapTotal");
  m.pageAvail = kibValue(meminfo, "SwapFree");
  const std::uint64_t size = kibValue(status, "VmSize");
  m.virtualTotal = kUserAddressSpace;
  // The total is a constant, so the used figure the row derives comes back to VmSize, or to the
  // whole space once VmSize reaches it.
  m.virtualAvail = size < kUserAddressSpace ? kUserAddressSpace - size : 0;
  return m;
}

SMemoryStatus systemMemoryStatus() {
  return parseMemoryStatus(readProcFile("/proc/meminfo"), readProcFile("/proc/self/status"));
}

// Picks the largest unit that fits, so 1536 gives "1.50 KB". Just below a boundary the rounding
// can show 1024.00 of the smaller unit. The cast to int only happens below 1024.
QString FormatMemorySize(std::uint64_t n) {
  constexpr std::uint64_t kKB = 1024, kMB = kKB << 10, kGB = kMB << 10;
  if (n >= kGB) return QString::asprintf("%4.2f GB", double(n) / double(kGB));
  if (n >= kMB) return QString::asprintf("%4.2f MB", double(n) / double(kMB));
  if (n < kKB) return QString::asprintf("%4d B", int(n));
  return QString::asprintf("%4.2f KB", double(n) / double(kKB));
}

TFormAbout::TFormAbout(const CAppProfile& profile, const SMemoryStatus& memory, QWidget* parent)
    : ui::TDialogBaseForm(parent) {
  initAboutBoxPictures();
  SetDialogMode(ui::dmOK);
  ButtonOK->hide();
  ButtonCancel->hide();
  // A popup also receives mouse presses made outside it, so those reach mousePressEvent as well.
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setWindowTitle(QString::fromUtf16(u"バージョン情報"));
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);

  FImage = QImage(QStringLiteral(":/app/kXSplash.png")).convertToFormat(QImage::Format_ARGB32);
  BoxImage = new QLabel(this);
  BoxImage->setObjectName(QStringLiteral("BoxImage"));
  BoxImage->setFixedSize(382, 336);
  BoxImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  BoxImage->setPixmap(QPixmap::fromImage(FImage));

  LblVersion = new QLabel(this);
  LblVersion->setObjectName(QStringLiteral("LblVersion"));
  QFont bold = LblVersion->font();
  bold.setPointSizeF(bold.pointSizeF() + 1);
  bold.setBold(true);
  LblVersion->setFont(bold);
  LblVersion->setText(QStringLiteral("Verdigrain ") + TMainForm::getVersionString() +
                      QStringLiteral(" (64bit)"));

  auto* rows = new QGridLayout;
  // The labels start without a parent; they get the form as theirs when the nested layouts join
  // the outer one.
  const auto row = [&](int r, const char16_t* caption, std::uint64_t total, std::uint64_t avail) {
    auto* c = new QLabel(QString::fromUtf16(caption));
    c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* v = new QLabel(usedOfTotal(total, avail));
    rows->addWidget(c, r, 0);
    rows->addWidget(v, r, 1);
    return v;
  };
  LblPhys = row(0, u"物理メモリ(使用/総量)", memory.physTotal, memory.physAvail);
  LblVirtual = row(1, u"仮想メモリ(使用/総量)", memory.virtualTotal, memory.virtualAvail);
  LblPageFile = row(2, u"ページファイル(使用/総量)", memory.pageTotal, memory.pageAvail);

  LinkLblLatestVersion = new QLabel(QString::fromUtf16(kStrCheckingLatest), this);
  LinkLblLatestVersion->setObjectName(QStringLiteral("LinkLblLatestVersion"));
  // Tested first, so this status hides the line even if a newer version is reported.
  if (profile.LatestInfoStatus == kLatestHidden) {
    LinkLblLatestVersion->hide();
  } else if (isNewVersionReported(profile)) {
    QFont f = LinkLblLatestVersion->font();
    f.setBold(true);
    LinkLblLatestVersion->setFont(f);
    // The last part is padded to two digits: 1, 2 and 5 give "1.2.05".
    const QString latest =
        QString::asprintf("%d.%d.%.2d", int(profile.LatestMajorVersion),
                          int(profile.LatestMinorVersion), int(profile.LatestBuildVersion));
    LinkLblLatestVersion->setTextFormat(Qt::RichText);
    LinkLblLatestVersion->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    LinkLblLatestVersion->setText(
        QStringLiteral("<a href=\"%1\">").arg(QLatin1String(kDownloadPageAddress)) +
        QString::fromUtf16(kStrVersionReleased).arg(latest) + QStringLiteral("</a>"));
    connect(LinkLblLatestVersion, &QLabel::linkActivated, this,
            [](const QString& link) { openPage(QUrl(link)); });
  } else {
    LinkLblLatestVersion->setText(QString::fromUtf16(kStrLatestInUse));
  }

  auto* all = new QVBoxLayout(this);
  all->setContentsMargins(1, 1, 1, 8);
  all->addWidget(BoxImage);
  auto* text = new QVBoxLayout;
  text->setContentsMargins(12, 4, 12, 0);
  text->addWidget(LblVersion);
  text->addLayout(rows);
  text->addWidget(LinkLblLatestVersion);
  all->addLayout(text);
  // Comes last, since the size hint depends on the texts and fonts set above.
  setFixedSize(sizeHint());
}

void TFormAbout::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      event->key() == Qt::Key_Escape) {
    // Escape also ends with 1 here, where a plain QDialog would reject with 0.
    done(1);
    return;
  }
  ui::TDialogBaseForm::keyPressEvent(event);
}

void TFormAbout::mousePressEvent(QMouseEvent* event) { FormMouseDown(event->position().toPoint()); }

void TFormAbout::FormMouseDown(const QPoint& at) {
  // A press on the visible version line keeps the box open, so a link there can still be followed.
  // The point and the label's geometry are both in the form's coordinates.
  if (LinkLblLatestVersion->isVisible() && LinkLblLatestVersion->geometry().contains(at)) return;
  done(1);
}

bool TFormAbout::event(QEvent* event) {
  const bool handled = ui::TDialogBaseForm::event(event);
  // Closing hides the form, which can itself deactivate the window; the visibility test keeps done
  // from running again.
  if (event->type() == QEvent::WindowDeactivate && isVisible()) done(1);
  return handled;
}

bool ShowAboutDialog(const CAppProfile& profile) {
  TFormAbout form(profile, systemMemoryStatus());
  return form.exec() == 1;
}

}  // namespace vg::app
