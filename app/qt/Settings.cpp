/*
 * Reads and writes the program's remembered values in the user's settings store. Each function
 * makes its own store object through Store(), enters the "Options" or "Window" group and reads or
 * writes a few keys, so no state is kept here between calls and they need no order. Reads turn a
 * missing value or one that does not read back into the caller's default or into nothing, so a
 * damaged store never yields an out-of-range value.
 */
#include "app/qt/Settings.h"

#include "app/qt/QtText.h"

#include <QSettings>
#include <algorithm>

namespace wavelory::qt::settings {

namespace {

constexpr auto kGroup = "Options";
constexpr auto kFolder = "Folder";
constexpr auto kFirstRun = "FirstRun";
constexpr auto kOutputsInFolder = "OutputsInFolder";
constexpr auto kOutputFolder = "OutputFolder";
constexpr auto kSoundNames = "SoundNames";
constexpr auto kShowOutputFolder = "ShowOutputFolder";
// In kbit/s, as the command line's --bitrate takes it; 0 for the table's.
constexpr auto kMp3Bitrate = "Mp3Bitrate";
// The values of kSoundNames, as the command line's --names takes them.
constexpr auto kNumbers = "numbers";
constexpr auto kSymbols = "symbols";
constexpr auto kWindowGroup = "Window";
constexpr auto kGeometry = "Geometry";
constexpr auto kMaximized = "Maximized";
constexpr auto kSourceListShare = "SourceListShare";

QSettings Store()
{
    // Built anew for each call; every function here reaches the same user-scope store through it.
    return QSettings(QSettings::UserScope, QStringLiteral("Wavelory"), QStringLiteral("Wavelory"));
}

} // namespace

QString Folder()
{
    QSettings store = Store();
    store.beginGroup(kGroup);
    return store.value(kFolder).toString();
}

void SetFolder(const QString& folder)
{
    QSettings store = Store();
    store.beginGroup(kGroup);
    store.setValue(kFolder, folder);
}

bool TakeFirstRun()
{
    QSettings store = Store();
    store.beginGroup(kGroup);
    bool isNumber = false;
    // A missing value reads as 1, and a value that is not a number fails the conversion: both
    // count as a first run. For example, a stored "abc" gives isNumber false, so first is true.
    const quint32 firstRun = store.value(kFirstRun, 1).toUInt(&isNumber);
    const bool first = !isNumber || firstRun != 0;
    if (first) {
        store.setValue(kFirstRun, 0);
        // Written at once so that status() below tells whether the write went through.
        store.sync();
    }
    // When the store reports an error, the help opens even though the stored value already says 0.
    return first || store.status() != QSettings::NoError;
}

WindowOptions Options()
{
    QSettings store = Store();
    store.beginGroup(kGroup);
    WindowOptions options;
    // Only a stored true moves the outputs to one folder; anything else keeps the default place.
    if (store.value(kOutputsInFolder, false).toBool())
        options.place = OutputPlace::OneFolder;
    options.outputFolder = ToPath(store.value(kOutputFolder).toString());
    // Only the exact text kSymbols chooses symbols; kNumbers, empty or any other text keeps the
    // default naming.
    if (store.value(kSoundNames).toString() == QLatin1String(kSymbols))
        options.naming = OutputNaming::Symbols;
    options.showOutputFolder = store.value(kShowOutputFolder, true).toBool();
    // Anything but a bitrate Options offers is the table's.
    bool isNumber = false;
    const int kbps = store.value(kMp3Bitrate, 0).toInt(&isNumber);
    const std::vector<int> choices = Mp3BitrateChoices();
    // A stored 0, a value that is not a number or a bitrate missing from Mp3BitrateChoices leaves
    // mp3Kbps at its default.
    if (isNumber && std::find(choices.begin(), choices.end(), kbps) != choices.end())
        options.mp3Kbps = kbps;
    return options;
}

void SetOptions(const WindowOptions& options)
{
    QSettings store = Store();
    store.beginGroup(kGroup);
    store.setValue(kOutputsInFolder, options.place == OutputPlace::OneFolder);
    store.setValue(kOutputFolder, FromPath(options.outputFolder));
    store.setValue(
        kSoundNames, QLatin1String(options.naming == OutputNaming::Symbols ? kSymbols : kNumbers));
    store.setValue(kShowOutputFolder, options.showOutputFolder);
    store.setValue(kMp3Bitrate, options.mp3Kbps);
}

std::optional<WindowPlacement> MainWindowPlacement()
{
    QSettings store = Store();
    store.beginGroup(kWindowGroup);
    const QRect geometry = store.value(kGeometry).toRect();
    // A missing value converts to a null QRect, which is not valid, so nothing is returned.
    if (!geometry.isValid())
        return std::nullopt;
    return WindowPlacement{geometry, store.value(kMaximized, false).toBool()};
}

void SetMainWindowPlacement(const WindowPlacement& placement)
{
    QSettings store = Store();
    store.beginGroup(kWindowGroup);
    store.setValue(kGeometry, placement.geometry);
    store.setValue(kMaximized, placement.maximized);
}

std::optional<double> SourceListShare()
{
    QSettings store = Store();
    store.beginGroup(kWindowGroup);
    bool isNumber = false;
    const double share = store.value(kSourceListShare).toDouble(&isNumber);
    // Written as a negated range test, so a NaN, which fails every comparison, is rejected as
    // well.
    if (!isNumber || !(share >= 0.0 && share <= 1.0))
        return std::nullopt;
    return share;
}

void SetSourceListShare(double share)
{
    QSettings store = Store();
    store.beginGroup(kWindowGroup);
    store.setValue(kSourceListShare, share);
}

} // namespace wavelory::qt::settings
