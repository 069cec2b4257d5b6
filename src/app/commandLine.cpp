/*
 * Turns the program's arguments into render settings and a list of files. Each argument starting
 * with "-" is matched against an ordered table, and the text left after the switch's letters is
 * read as a path or a number. Arguments that fail are collected and shown only once the whole line
 * is read. checkCommandLine ties this together: it fills the shared settings first, because render
 * mode decides whether the single instance is claimed at all.
 */
#include "app/commandLine.h"

#include <cstring>
#include <optional>

#include "app/appStrings.h"
#include "app/messageBoxes.h"
#include "app/singleInstance.h"

namespace vg::app {
namespace {

enum class SwitchAction : Byte { Render, Viewer, Bmp, Jpg, Png, Txt, Output, Wait, Window };

struct SwitchRow {
  const char* text;
  bool whole;  // the entire switch text, else its first characters
  SwitchAction action;
};

// Tested in this order; the first match decides. Comparisons ignore case.
constexpr SwitchRow kSwitches[] = {
    {"render", true, SwitchAction::Render}, {"viewer", true, SwitchAction::Viewer},
    {"bmp", false, SwitchAction::Bmp},      {"jpg", false, SwitchAction::Jpg},
    {"png", false, SwitchAction::Png},      {"txt", false, SwitchAction::Txt},
    {"o", false, SwitchAction::Output},     {"t", false, SwitchAction::Wait},
    {"w", false, SwitchAction::Window},
};

// A prefix row accepts longer text, so "-output" counts as "o" with "utput" left over. That is why
// "txt" stands before "t" in the table: the other way round, "-txt" would be taken as a wait time
// of "xt".
bool matches(const QString& s, const SwitchRow& row) {
  const QLatin1String text(row.text);
  return row.whole ? s.compare(text, Qt::CaseInsensitive) == 0
                   : s.startsWith(text, Qt::CaseInsensitive);
}

// What follows the switch's letters and one optional ":".
QString restAfter(const QString& s, const SwitchRow& row) {
  QString rest = s.mid(qsizetype(std::strlen(row.text)));
  // Only the first colon goes, so a path may hold others: "o:a:b" leaves "a:b".
  if (rest.startsWith(u':')) rest.remove(0, 1);
  return rest;
}

// A 32-bit integer in decimal, or in hexadecimal after "$" or "0x"; nullopt otherwise.
std::optional<Integer> toInteger(QString s) {
  bool negative = false;
  if (s.startsWith(u'-') || s.startsWith(u'+')) {
    negative = s[0] == u'-';
    s.remove(0, 1);
  }
  int base = 10;
  if (s.startsWith(u'$')) {
    base = 16;
    s.remove(0, 1);
  } else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    base = 16;
    s.remove(0, 2);
  }
  // A lone sign or a lone "$" or "0x" ends up empty here and is no number.
  if (s.isEmpty()) return std::nullopt;
  // toULongLong would accept surrounding blanks, so the characters are checked first; this also
  // rejects a second sign.
  for (QChar c : s) {
    if (!(c.isDigit() || (base == 16 && QStringLiteral("abcdefABCDEF").contains(c)))) {
      return std::nullopt;
    }
  }
  bool ok = false;
  const qulonglong magnitude = s.toULongLong(&ok, base);
  // Hexadecimal may use all 32 bits, so "$FFFFFFFF" is read as -1. Decimal stops at 2147483647, or
  // at 2147483648 after a minus.
  const qulonglong limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  if (!ok || magnitude > limit) return std::nullopt;
  // Unsigned subtraction wraps, and its low 32 bits are the two's complement: for 5 they are
  // 0xFFFFFFFB, which is -5.
  const std::uint32_t bits = static_cast<std::uint32_t>(negative ? 0 - magnitude : magnitude);
  return static_cast<Integer>(bits);
}

}  // namespace

RenderSettings& renderSettings() {
  static RenderSettings settings;
  return settings;
}

// A single "-" is a switch with empty text; it matches no row and is reported as unknown.
bool isSwitchParam(const QString& arg, QString* switchText) {
  if (arg.isEmpty() || arg[0] != u'-') return false;
  if (switchText != nullptr) *switchText = arg.mid(1);
  return true;
}

void parseSwitches(const QStringList& args, RenderSettings& rs) {
  // Every switch is read before any is complained about: a render or viewer switch anywhere on
  // the line makes the run unattended, and an unattended run shows no box.
  QStringList unknown;
  const auto warnUnknown = [&unknown](const QString& arg) { unknown << arg; };
  for (const QString& arg : args) {
    QString s;
    if (!isSwitchParam(arg, &s)) continue;
    const SwitchRow* row = nullptr;
    for (const SwitchRow& r : kSwitches) {
      if (matches(s, r)) {
        row = &r;
        break;
      }
    }
    if (row == nullptr) {
      warnUnknown(arg);
      continue;
    }
    const QString rest = restAfter(s, *row);
    switch (row->action) {
      case SwitchAction::Render:
        rs.renderMode = true;
        // Clearing the viewer flag lets the last of the two switches win: "-viewer -render" ends
        // as a plain render.
        rs.viewerMode = false;
        break;
      case SwitchAction::Viewer:
        rs.renderMode = true;
        rs.viewerMode = true;
        break;
      case SwitchAction::Bmp:
        rs.renderBmp = 1;
        break;
      case SwitchAction::Png:
        rs.renderPng = 1;
        break;
      case SwitchAction::Txt:
        rs.renderTxt = 1;
        break;
      case SwitchAction::Output:
        rs.renderOutputPath = rest;
        break;
      case SwitchAction::Jpg:
        // Set before the number is read, so "-jpg" without one still turns JPEG on and leaves the
        // quality as it was, besides listing the argument as unknown.
        rs.renderJpg = 1;
        if (auto v = toInteger(rest)) {
          rs.renderJpgQuality = *v;
        } else {
          warnUnknown(arg);
        }
        break;
      case SwitchAction::Wait:
        // Both "-t" and "-t:" arrive here empty and mean 10 seconds.
        if (rest.isEmpty()) {
          rs.renderWaitSeconds = 10;
        } else if (auto v = toInteger(rest)) {
          rs.renderWaitSeconds = *v;
        } else {
          warnUnknown(arg);
        }
        break;
      case SwitchAction::Window:
        if (auto v = toInteger(rest)) {
          rs.renderNotifyWindow = *v;  // sign-extended
        } else {
          warnUnknown(arg);
        }
        break;
    }
  }
  if (rs.renderMode || rs.viewerMode) return;
  for (const QString& arg : unknown) showWarningBox(QString::fromUtf16(kStrUnknownSwitch).arg(arg));
}

QStringList fileArguments(const QStringList& args) {
  QStringList files;
  for (const QString& arg : args) {
    if (!arg.isEmpty() && !isSwitchParam(arg)) files << arg;
  }
  return files;
}

Integer checkCommandLine(const QStringList& args) {
  RenderSettings& rs = renderSettings();
  parseSwitches(args, rs);
  // The viewer switch sets renderMode too, so neither kind of run claims the instance or hands its
  // files to another one.
  if (rs.renderMode) return 0;
  return claimSingleInstance(fileArguments(args));
}

}  // namespace vg::app
