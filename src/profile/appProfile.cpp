/*
 * Works out the program's environment (locale, paths, screens, system version) and loads and saves
 * its settings in an INI store. A table describes the stored values by section, name, kind, access
 * and load rule; one walk over a section serves both directions, with loadRow or saveRow doing the
 * work for each value and the floating forms handled apart. The environment must be detected
 * before the sections are loaded, because defaults, screen limits, the code page and the workspace
 * folder come from it. The workspace names live in a text file of their own, read and written
 * right after the "window" section.
 */
#include "profile/appProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>
#include <cstring>

#include "profile/profileTable.h"
#include "profile/registerUtil.h"
#include "profile/textLines.h"

namespace vg {

// Either value is enough and Japanese is tested first, so code page 932 with locale 0x0412 gives
// ltJapanese.
eLangType langTypeOf(Cardinal codePage, Cardinal localeID) {
  if (codePage == 932 || localeID == 0x0411) return ltJapanese;
  if (codePage == 949 || localeID == 0x0412) return ltKorean;
  return ltEnglish;
}

WindowsLocale windowsLocaleOf(const QString& localeName) {
  // Only the language counts, not the territory; any language but these two gets the last pair.
  switch (QLocale(localeName).language()) {
    case QLocale::Japanese:
      return {0x0411, 932};
    case QLocale::Korean:
      return {0x0412, 949};
    default:
      return {0x0409, 1252};
  }
}

EnvironmentSource EnvironmentSource::fromSystem() {
  EnvironmentSource s;
  s.localeName = QLocale::system().name();
  s.programFile = QCoreApplication::applicationFilePath();
  s.documentsDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  s.tempDir = QDir::tempPath();
  // Screens are known only to a GUI application; under a plain QCoreApplication the screen fields
  // keep their defaults.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    s.monitorCount = int(QGuiApplication::screens().size());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) s.primaryScreen = screen->size();
  }
  const QStringList version = QSysInfo::kernelVersion().split(u'.');
  // Major times 100 plus minor: "6.1.7601" gives 601. With fewer than two parts the field keeps
  // its default.
  if (version.size() >= 2) s.osVersion = version[0].toInt() * 100 + version[1].toInt();
  return s;
}

Cardinal convertToolSubMode(Cardinal v) {
  constexpr struct {
    Cardinal low, high;
  } kPairs[] = {{0x1, 0x200000}, {0x2, 0x400000}, {0x8, 0x800000}, {0x10, 0x1000000}};
  // The low bit of a pair is always cleared, and the high bit survives only if the low one was set
  // with it. After that two single bits move: 0x200401 first becomes 0x200400 and ends as
  // 0x4200000.
  for (const auto& pair : kPairs) {
    if (v & pair.low) {
      v &= ~pair.low;
    } else {
      v &= ~pair.high;
    }
  }
  if (v & 0x400) v = (v & ~0x400u) | 0x4000000u;
  if (v & 0x800) v = (v & ~0x800u) | 0x200u;
  return v;
}

namespace {

QString rowName(const ProfileBlock& block, const ProfileRow& row, int index) {
  switch (block.kind) {
    case BlockKind::Indexed:
      // In an indexed block the row's name is a printf format that takes the index; in a prefixed
      // block the index picks the docked view's prefix instead.
      return QString::asprintf(row.name, index);
    case BlockKind::Prefixed:
      return QLatin1String(dockedViewPrefixes()[index]) + QLatin1String(row.name);
    default:
      return QLatin1String(row.name);
  }
}

QString defaultText(const CAppProfile& p, const ProfileRow& row) {
  switch (row.from) {
    case DefaultFrom::DocumentPath:
      return p.documentPath;
    case DefaultFrom::PresetPath:
      return p.presetPath;
    default:
      return QString();
  }
}

std::int64_t defaultNumber(const CAppProfile& p, const ProfileRow& row) {
  // The code page and locale defaults are those detected for this run, not constants of the table.
  switch (row.from) {
    case DefaultFrom::CurCP:
      return p.curCP;
    case DefaultFrom::LocaleID:
      return p.localeID;
    default:
      return static_cast<std::int64_t>(row.def);
  }
}

// The load rule of a number row; signed or unsigned as the row's kind.
std::int64_t applyRule(const CAppProfile& p, const ProfileRow& row, std::int64_t v) {
  switch (row.rule) {
    case LoadRule::Clamp:
      // Written as max then min, which stays defined if lo exceeds hi, unlike std::clamp.
      return std::min<std::int64_t>(std::max<std::int64_t>(v, row.lo), row.hi);
    case LoadRule::ScreenWidth:
      // Negative values pass unchanged, as does everything while the screen size is unknown. On a
      // screen 1920 wide, 5000 becomes 1920 and 50 becomes 200; the inner max keeps the upper
      // bound from falling below 200.
      if (v >= 0 && !p.primaryScreen.isEmpty())
        v = std::clamp<std::int64_t>(v, 200, std::max(200, p.primaryScreen.width()));
      return v;
    case LoadRule::ScreenHeight:
      if (v >= 0 && !p.primaryScreen.isEmpty())
        v = std::clamp<std::int64_t>(v, 200, std::max(200, p.primaryScreen.height()));
      return v;
    case LoadRule::ToolSubMode:
      return convertToolSubMode(static_cast<Cardinal>(v));
    case LoadRule::Always10:
      return 10;
    case LoadRule::AutoSizeBits:
      // Keeps the three lowest bits: 13 becomes 5.
      return v & 7;
    case LoadRule::None:
      break;
  }
  return v;
}

void loadRow(QSettings& s, CAppProfile& p, const ProfileRow& row, const QString& name, int index) {
  // The field of a write-only row keeps the value it had before loading.
  if (row.access == Access::WriteOnly) return;
  void* field = row.field(p, index);
  switch (row.kind) {
    case ValueKind::Int: {
      Integer v;
      readRegInt(s, name, v, static_cast<Integer>(defaultNumber(p, row)));
      // The rule is applied to the default too, so a missing entry obeys the same limits as a
      // stored one.
      v = static_cast<Integer>(applyRule(p, row, v));
      // The field is filled as raw memory and therefore has to be exactly as large as an Integer.
      std::memcpy(field, &v, sizeof v);
      break;
    }
    case ValueKind::Card: {
      Cardinal v;
      readRegCardinal(s, name, v, static_cast<Cardinal>(defaultNumber(p, row)));
      // The value is widened as unsigned, so the rules never see it as negative.
      v = static_cast<Cardinal>(applyRule(p, row, v));
      std::memcpy(field, &v, sizeof v);
      break;
    }
    case ValueKind::Bool:
      readRegBool(s, name, *static_cast<bool*>(field), row.def != 0);
      break;
    case ValueKind::Float:
      readRegSingle(s, name, *static_cast<Single*>(field), static_cast<Single>(row.def));
      break;
    case ValueKind::Str:
      readRegString(s, name, *static_cast<QString*>(field), defaultText(p, row));
      break;
  }
}

void saveRow(QSettings& s, CAppProfile& p, const ProfileRow& row, const QString& name, int index) {
  if (row.access == Access::ReadOnly) return;
  void* field = row.field(p, index);
  switch (row.kind) {
    case ValueKind::Int: {
      Integer v;
      std::memcpy(&v, field, sizeof v);
      // Such a row stores the value that would be its default, for instance the detected code
      // page, and ignores the field.
      if (row.access == Access::WriteCurrent) v = static_cast<Integer>(defaultNumber(p, row));
      writeRegInt(s, name, v);
      break;
    }
    case ValueKind::Card: {
      Cardinal v;
      std::memcpy(&v, field, sizeof v);
      writeRegCardinal(s, name, v);
      break;
    }
    case ValueKind::Bool:
      writeRegBool(s, name, *static_cast<bool*>(field));
      break;
    case ValueKind::Float:
      writeRegSingle(s, name, *static_cast<Single*>(field));
      break;
    case ValueKind::Str:
      writeRegString(s, name, *static_cast<QString*>(field));
      break;
  }
}

QString indexed(const ProfileRow& row, int i) { return QString::asprintf(row.name, i); }

// A form whose pane count is missing is left empty and its panes are not read; the panes of
// the forms read follow one another in one numbering, at most kMaxFloatPanes in all.
void loadFloatForms(QSettings& s, CAppProfile& p) {
  const ProfileRow& countRow = floatFormCountRow();
  // The count comes first because it bounds the loop over the forms.
  loadRow(s, p, countRow, QLatin1String(countRow.name), 0);
  // Both arrays are reset so that forms and panes not found in the store do not keep values from
  // an earlier load.
  std::fill(std::begin(p.FloatForms), std::end(p.FloatForms), TDockFloatFormParam{});
  std::fill(std::begin(p.FloatPanes), std::end(p.FloatPanes), TDockFloatPaneParam{});
  const auto formRows = floatFormRows();
  int pane = 0;
  for (int i = 0; i < p.FloatFormCount; ++i) {
    Integer paneCount = 0;
    // The first form row must be the pane count: reading it here only tells whether the form is
    // stored. The loop below reads it again, this time into the form and under its rule.
    if (!readRegInt(s, indexed(formRows[0], i), paneCount, 0)) continue;
    for (const ProfileRow& row : formRows) loadRow(s, p, row, indexed(row, i), i);
    // The pane number runs on across forms: with 2 and 3 panes, the first form takes 0 and 1 and
    // the second 2 to 4.
    for (int k = 0; k < p.FloatForms[i].PaneCount && pane < kMaxFloatPanes; ++k, ++pane) {
      for (const ProfileRow& row : floatPaneRows()) loadRow(s, p, row, indexed(row, pane), pane);
    }
  }
}

void saveFloatForms(QSettings& s, CAppProfile& p) {
  // All possible entries are removed first; otherwise saving fewer forms than last time would
  // leave old ones in the store.
  for (int i = 0; i < kMaxFloatForms; ++i) {
    for (const ProfileRow& row : floatFormRows()) s.remove(indexed(row, i));
  }
  for (int i = 0; i < kMaxFloatPanes; ++i) {
    for (const ProfileRow& row : floatPaneRows()) s.remove(indexed(row, i));
  }
  const ProfileRow& countRow = floatFormCountRow();
  saveRow(s, p, countRow, QLatin1String(countRow.name), 0);
  const int forms = std::clamp(p.FloatFormCount, 0, kMaxFloatForms);
  int pane = 0;
  for (int i = 0; i < forms; ++i) {
    for (const ProfileRow& row : floatFormRows()) saveRow(s, p, row, indexed(row, i), i);
    // Numbers the panes just as loadFloatForms does; the two must stay in step or panes would come
    // back in the wrong form.
    for (int k = 0; k < p.FloatForms[i].PaneCount && pane < kMaxFloatPanes; ++k, ++pane) {
      for (const ProfileRow& row : floatPaneRows()) saveRow(s, p, row, indexed(row, pane), pane);
    }
  }
}

// Visits the blocks in table order, calling onRow with the finished name for each repeat of each
// row. A block of floating forms is handed over whole to onForms, since its entries depend on
// counts that are known only at run time.
template <class RowFn, class FormsFn>
void forEachValue(const ProfileSection& section, RowFn&& onRow, FormsFn&& onForms) {
  for (const ProfileBlock& block : section.blocks) {
    if (block.kind == BlockKind::FloatForms) {
      onForms();
      continue;
    }
    for (int i = 0; i < block.repeat; ++i) {
      for (const ProfileRow& row : block.rows) onRow(row, rowName(block, row, i), i);
    }
  }
}

const ProfileSection& sectionNamed(const char* name) {
  for (const ProfileSection& s : profileSections()) {
    if (std::strcmp(s.name, name) == 0) return s;
  }
  // An unknown name ends the program, so the names passed in must match the table exactly.
  std::abort();
}

}  // namespace

void CAppProfile::loadSections(QSettings& store) {
  for (const ProfileSection& section : profileSections()) {
    store.beginGroup(QLatin1String(section.name));
    forEachValue(
        section,
        [&](const ProfileRow& row, const QString& name, int i) {
          loadRow(store, *this, row, name, i);
        },
        [&] { loadFloatForms(store, *this); });
    store.endGroup();
    if (std::strcmp(section.name, "window") == 0) loadWorkspaceList();
  }
  // Set after the sections, so these values hold whatever the store contained.
  EnbLblDrag = true;
  EnbLblDblClk = true;
  psdSaveVer = 6;
  RotateStepAngle = 10;
}

void CAppProfile::saveSections(QSettings& store) {
  // Only the sections named here are written; adding one to the table makes it load but not save.
  for (const char* name : {"window", "fileIO", "config", "color", "paper", "font"}) {
    const ProfileSection& section = sectionNamed(name);
    store.beginGroup(QLatin1String(section.name));
    forEachValue(
        section,
        [&](const ProfileRow& row, const QString& n, int i) { saveRow(store, *this, row, n, i); },
        [&] { saveFloatForms(store, *this); });
    store.endGroup();
    if (std::strcmp(name, "window") == 0) saveWorkspaceList();
  }
}

QString profileStorePath() {
  // The object is made only to ask Qt for the path and has to use the same arguments as
  // loadProfile and saveProfile.
  return QSettings(QSettings::IniFormat, QSettings::UserScope, kProfileOrganization,
                   kProfileApplication)
      .fileName();
}

bool CAppProfile::loadProfile() {
  // Must precede loadSections, which uses the detected values as defaults and limits.
  detectEnvironment();
  QSettings store(QSettings::IniFormat, QSettings::UserScope, kProfileOrganization,
                  kProfileApplication);
  loadSections(store);
  return true;
}

bool CAppProfile::saveProfile() {
  QSettings store(QSettings::IniFormat, QSettings::UserScope, kProfileOrganization,
                  kProfileApplication);
  saveSections(store);
  // Writes pending changes out now instead of leaving that to the destructor.
  store.sync();
  return true;
}

bool CAppProfile::detectEnvironment() {
  detectEnvironment(EnvironmentSource::fromSystem());
  return true;
}

void CAppProfile::detectEnvironment(const EnvironmentSource& source) {
  const WindowsLocale locale = windowsLocaleOf(source.localeName);
  localeID = locale.localeID;
  curCP = locale.codePage;
  langType = langTypeOf(curCP, localeID);
  // The system offers the full (Unicode) interfaces everywhere, as the NT platform does.
  platformNT = true;
  osVersion = source.osVersion;
  // At least one monitor is reported, even when none could be counted.
  monitorNum = std::max(1, source.monitorCount);
  const QFileInfo program(source.programFile);
  appPath = source.programFile.isEmpty() ? QString() : program.absolutePath();
  appName = program.fileName();
  tmpPath = source.tempDir;
  // Only the temporary path is given a closing slash; the preset and workspace paths are built
  // without one.
  if (!tmpPath.endsWith(u'/')) tmpPath += u'/';
  documentPath = source.documentsDir;
  if (!documentPath.isEmpty()) QDir().mkpath(documentPath);
  // A marker beside the program decides where user data goes. Without it, a program in /opt/app
  // uses /opt/app/preset and /opt/app/workspace; with it, both folders lie below the documents
  // folder.
  UseInstaller = QFileInfo::exists(appPath + QStringLiteral("/install.dat"));
  const QString base =
      UseInstaller ? documentPath + QStringLiteral("/Corvane/Verdigrain6") : appPath;
  presetPath = base + QStringLiteral("/preset");
  workspacePath = base + QStringLiteral("/workspace");
  primaryScreen = source.primaryScreen;
}

QString CAppProfile::workspaceListFile() const {
  QString dir = workspacePath;
  if (!dir.endsWith(u'/')) dir += u'/';
  return dir + QStringLiteral("workspaces.wsl");
}

bool CAppProfile::loadWorkspaceList() {
  const QString path = workspaceListFile();
  // When there is no list on disk, the names already in memory are kept.
  if (QFileInfo::exists(path)) {
    // A file that cannot be read (a folder of that name, no permission) leaves no names.
    WorkSpaceList.clear();
    QFile file(path);
    if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) {
      const QByteArray bytes = file.readAll();
      // The names are replaced only after a complete read; the detected code page is passed on for
      // decoding.
      if (file.error() == QFileDevice::NoError) WorkSpaceList = decodeTextLines(bytes, curCP);
    }
  }
  while (WorkSpaceList.size() > kMaxWorkspaces) WorkSpaceList.removeLast();
  // Keeps the index within the list: with three names, 5 becomes 2, and with an empty list any
  // index from 0 up becomes -1.
  if (ActiveWorkspaceIndex >= WorkSpaceList.size()) {
    ActiveWorkspaceIndex = Integer(WorkSpaceList.size()) - 1;
  }
  return true;
}

bool CAppProfile::saveWorkspaceList() {
  // Creates the folder on first use; mkpath also succeeds when it already exists.
  if (!QDir().mkpath(workspacePath)) return false;
  QFile file(workspaceListFile());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // A failed write returns -1, so an empty list, which may write 0 bytes, still counts as saved.
  return file.write(encodeTextLines(WorkSpaceList)) >= 0;
}

CAppProfile& appProfile() {
  // Built on the first call and shared from then on; the detected and stored values arrive only
  // with loadProfile.
  static CAppProfile profile;
  return profile;
}

}  // namespace vg
