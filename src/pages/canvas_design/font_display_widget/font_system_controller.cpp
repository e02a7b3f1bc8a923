/*
 * Scans the system font folders on a worker thread, registers the fonts on the main thread in
 * batches and publishes them as rows. systemFonts is the shown, possibly filtered list that row
 * indexes refer to, while allSystemFonts is the source each search filters from. Favourites are
 * kept as a JSON array in the preferences and matched by font name; a scan stamps the flags and
 * handleCollect() changes them. Tapping a row reads its file again and sends the bytes to the
 * canvas texts.
 */
#include "pages/canvas_design/font_display_widget/font_system_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <nlohmann/json.hpp>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/event_dispatcher.h"
#include "core/provider/font_provider.h"
#include "foundation/config/global_instance.h"
#include "foundation/manager/font_family_registry.h"
#include "pages/canvas_design/font_display_widget/font_picker_controller.h"
#include "platform/event_bus.h"

using Json = nlohmann::ordered_json;

namespace {
Preferences& systemFontPrefs() { return GlobalInstance::instance().ensurePreferences(); }

Json storedSystemFavourites() {
    const QString text = systemFontPrefs().getString(QString::fromLatin1(FontProvider::kSystemFontsCollectKey)).value_or(QString());
    if (text.isEmpty()) return Json::array();
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // array, so it ends as an empty list just like missing text.
    Json j = Json::parse(text.toStdString(), nullptr, false);
    return j.is_array() ? j : Json::array();
}

QString systemFavouriteName(const Json& e) {
    auto it = e.is_object() ? e.find("fontName") : e.end();
    return e.is_object() && it != e.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The files of the folders, in scan order, that the suffix rule keeps.
QStringList listSystemFontFiles(const std::vector<FontSystemController::Folder>& folders) {
    QStringList out;
    for (const auto& f : folders) {
        // Default folders that do not exist on this machine are passed over here.
        if (f.path.isEmpty() || !QFileInfo(f.path).isDir()) continue;
        QStringList found;
        QDirIterator it(f.path, QDir::Files | QDir::Hidden,
                        f.recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
        while (it.hasNext()) {
            const QString path = it.next();
            if (FontSystemController::listsFile(path)) found << path;
        }
        // The platform's listing order differs between systems; a sorted one keeps runs alike.
        found.sort();
        // Sorting is per folder, so the folders keep their given order: files of /usr/share/fonts
        // come before those of /usr/local/share/fonts whatever their names.
        out << found;
    }
    return out;
}
}  // namespace

FontSystemController::FontSystemController(QObject* parent) : ScreenController(parent) {
    currentIndex = 0;
}

// Returns a reference to one static function, so assigning to it replaces the scanned folders for
// later scans; while it is empty, defaultFolders() is used.
std::function<std::vector<FontSystemController::Folder>()>& FontSystemController::foldersSeam() {
    static std::function<std::vector<Folder>()> seam;
    return seam;
}

std::vector<FontSystemController::Folder> FontSystemController::defaultFolders() {
#ifdef Q_OS_WIN
    QString home = qEnvironmentVariable("HOME");
    // USERPROFILE is used only when HOME is not set at all; a HOME that is set but empty is kept.
    if (!qEnvironmentVariableIsSet("HOME")) home = qEnvironmentVariable("USERPROFILE");
    return {{QStringLiteral("C:\\Windows\\Fonts"), false, false},
            {home + QStringLiteral("/AppData/Local/Microsoft/Windows/Fonts"), false, true}};
#else
    std::vector<Folder> folders = {{QStringLiteral("/usr/share/fonts"), true, true},
                                   {QStringLiteral("/usr/local/share/fonts"), true, true}};
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    const QString home = QDir::homePath();
    // An empty variable counts as unset, as the XDG base directory rules ask. With
    // XDG_DATA_HOME=/data the folder scanned is /data/fonts.
    if (dataHome.isEmpty()) dataHome = home + QStringLiteral("/.local/share");
    folders.push_back({dataHome + QStringLiteral("/fonts"), true, true});
    folders.push_back({home + QStringLiteral("/.fonts"), true, true});
    return folders;
#endif
}

FontSystemController::SuffixRule& FontSystemController::suffixRule() {
#ifdef Q_OS_WIN
    static SuffixRule rule = SuffixRule::windows;
#else
    static SuffixRule rule = SuffixRule::unixLike;
#endif
    return rule;
}

bool FontSystemController::listsFile(const QString& path) {
    // Holds under both rules and is case-sensitive: under the Windows rule "a.fon" is left out but
    // "A.FON" is listed.
    if (path.endsWith(QStringLiteral(".fon")) || path.endsWith(QStringLiteral(".CompositeFont"))) return false;
    if (suffixRule() == SuffixRule::windows) return true;
    // These folders also hold fontconfig's index and ".uuid" files: only font files are listed.
    return path.endsWith(QStringLiteral(".ttf"), Qt::CaseInsensitive) || path.endsWith(QStringLiteral(".otf"), Qt::CaseInsensitive) ||
           path.endsWith(QStringLiteral(".ttc"), Qt::CaseInsensitive);
}

FontSystemController* FontSystemController::registered() {
    auto& registry = ControllerRegistry::instance();
    if (auto* c = registry.find<FontSystemController>()) return c;
    auto* c = new FontSystemController(QCoreApplication::instance());
    registry.put<FontSystemController>(c);
    c->onInit();
    // onReady() may start a scan, so it waits for the next turn of the event loop; the caller can
    // first subscribe to updates or connect to scanned().
    QTimer::singleShot(0, c, [c] { c->onReady(); });
    return c;
}

void FontSystemController::onInit() {
    Application* app = Application::instance();
    FontProvider* fonts = app ? app->fontProvider() : nullptr;
    currentFontName = fonts && fonts->currentFont ? fonts->currentFont->data.fontName.value_or(QString()) : QString();
    // No row is chosen yet: updateFontLayer() does nothing until tapRow() sets a valid index.
    currentIndex = -1;
}

void FontSystemController::onReady() { displayAgreeUsedFont(); }

// A scan may still be running; its result and each further batch check this flag and stop.
void FontSystemController::onClose() { _closed = true; }

void FontSystemController::displayAgreeUsedFont() {
    // A preference that was never stored counts as no agreement.
    if (systemFontPrefs().getBool(QString::fromLatin1(FontProvider::kUsedSystemFontsKey)).value_or(false)) getSystemLibaryFonts();
}

void FontSystemController::getSystemLibaryFonts() {
    // The flag stays set until the last batch is published, so a second call during a scan does
    // nothing.
    if (_scanning) return;
    _scanning = true;
    const Json favourites = storedSystemFavourites();
    QSet<QString> marked;
    // The names are gathered before the worker starts, so the preferences are read on the calling
    // thread and the worker needs only its own copies.
    for (const Json& e : favourites) marked.insert(systemFavouriteName(e));
    const std::vector<Folder> folders = foldersSeam() ? foldersSeam()() : defaultFolders();
    systemFonts = std::vector<FontListData>();

    // The files are read by a worker; the main thread registers them in small batches so the
    // window stays responsive, and publishes the list once at the end.
    QPointer<FontSystemController> self(this);
    // Folders and names are captured by value, so the worker touches no member of the controller.
    auto job = QtConcurrent::run([folders, marked] {
        // Shared by pointer, so passing the result on through the future and the batches does not
        // copy the font bytes.
        auto read = std::make_shared<std::vector<std::pair<FontListData, QByteArray>>>();
        for (const QString& path : listSystemFontFiles(folders)) {
            FontListData d;
            // The name comes from the file, not from the font data, and loses only the last
            // suffix: "My.Font.ttf" gives "My.Font".
            const QString name = QFileInfo(path).completeBaseName();
            d.fontName = name;
            d.family = name;
            d.fontLoalPath = path;
            d.isCollection = marked.contains(name) ? QStringLiteral("1") : QStringLiteral("0");
            QFile f(path);
            // A file that cannot be opened still gets its row, with empty bytes.
            read->emplace_back(std::move(d), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
        }
        return read;
    });
    // Passing this as context runs the continuation on the controller's thread, where the members
    // and the font registration belong.
    job.then(this, [self](std::shared_ptr<std::vector<std::pair<FontListData, QByteArray>>> read) {
        if (!self || self->_closed) return;
        self->registerNext(std::move(read), 0, std::make_shared<std::vector<FontListData>>());
    });
}

// Handles the records from "from" up to "end", then queues itself for the rest. With three files
// and a batch of 1 it covers 0, 1 and 2 in separate turns and publishes in the third; with no
// files it publishes an empty list at once.
void FontSystemController::registerNext(std::shared_ptr<std::vector<std::pair<FontListData, QByteArray>>> read, size_t from,
                                        std::shared_ptr<std::vector<FontListData>> list) {
    if (_closed) return;
    const size_t end = std::min(read->size(), from + size_t(kRegisterBatch));
    for (size_t i = from; i < end; ++i) {
        auto& [record, bytes] = (*read)[i];
        FontFamilyRegistry::registerFamily(record.fontName.value_or(QString()), bytes);
        // Frees this copy of the file as soon as it is registered, so the memory held by the scan
        // shrinks with each batch.
        bytes = QByteArray();
        list->push_back(record);
    }
    if (end < read->size()) {
        // The lambda holds both shared pointers, keeping the data alive between turns; the timer
        // is tied to this object and does not fire once it is destroyed.
        QTimer::singleShot(0, this, [this, read, end, list] { registerNext(read, end, list); });
        return;
    }
    systemFonts = *list;
    allSystemFonts.insert(allSystemFonts.end(), list->begin(), list->end());
    // Cleared before the notices go out, so a listener sees the finished list and isScanning()
    // already false.
    _scanning = false;
    announce();
    emit scanned();
}

void FontSystemController::filterSearch(const QString& text) {
    if (text.isEmpty()) {
        systemFonts = allSystemFonts;
    } else if (!systemFonts && allSystemFonts.empty()) {
        systemFonts = std::vector<FontListData>();
    } else {
        std::vector<FontListData> out;
        // Filters the full list rather than the shown one, so shortening the text brings rows
        // back. Case matters: "arial" does not find "Arial".
        for (const FontListData& d : allSystemFonts)
            if (d.fontName && d.fontName->contains(text, Qt::CaseSensitive)) out.push_back(d);
        systemFonts = std::move(out);
    }
    announce();
}

void FontSystemController::handleCollect(int index) {
    if (!systemFonts || index < 0 || size_t(index) >= systemFonts->size()) return;
    FontListData& record = (*systemFonts)[size_t(index)];
    // Anything but "1" counts as not collected and becomes "1".
    const QString flag = record.isCollection == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1");
    record.isCollection = flag;
    // The unfiltered list keeps the flag for the next search.
    for (FontListData& d : allSystemFonts)
        if (d.fontLoalPath == record.fontLoalPath) d.isCollection = flag;
    Json stored = storedSystemFavourites();
    const QString name = record.fontName.value_or(QString());
    if (flag == QLatin1String("0")) {
        // Drops each stored entry with this name, so duplicates go together; the others keep their
        // order.
        Json kept = Json::array();
        for (const Json& e : stored)
            if (systemFavouriteName(e) != name) kept.push_back(e);
        stored = std::move(kept);
    } else {
        // The two pairs become one object appended to the array, with its keys in this order.
        stored.push_back({{"fontName", name.toStdString()}, {"fontLoalPath", record.fontLoalPath.value_or(QString()).toStdString()}});
    }
    systemFontPrefs().setString(QString::fromLatin1(FontProvider::kSystemFontsCollectKey), QString::fromStdString(stored.dump()));
    announce();
}

void FontSystemController::tapRow(int index) {
    if (!systemFonts || index < 0 || size_t(index) >= systemFonts->size()) return;
    // Index and name are set first because updateFontLayer() reads both.
    currentIndex = index;
    currentFontName = (*systemFonts)[size_t(index)].fontName.value_or(QString());
    updateFontLayer();
}

void FontSystemController::updateFontLayer() {
    if (!systemFonts || currentIndex < 0 || size_t(currentIndex) >= systemFonts->size()) return;
    // A copy, since the notices and events below may run code that replaces systemFonts.
    const FontListData record = (*systemFonts)[size_t(currentIndex)];
    QFile f(record.fontLoalPath.value_or(QString()));
    if (!f.open(QIODevice::ReadOnly)) return;  // nothing is applied from a file that cannot be read
    SystemFontMap map{f.readAll(), currentFontName, record.family.value_or(QString())};
    if (Application* app = Application::instance(); app && app->fontProvider())
        app->fontProvider()->currentFont = std::make_shared<FontData>(record);
    // Comes after the provider has the new font, so a refresh that asks for the current font gets
    // this one.
    announce();
    if (FontPickerController* name = FontPickerController::untagged()) name->updateName(currentFontName);
    EventDispatcher::dispatch(SystemFontRefreshCanvasTextEvent(map));
    // The same map goes out on both channels, the dispatcher and the event bus, so listeners of
    // either receive the font bytes.
    eventBus().fireNew<SystemFontRefreshCanvasTextEvent>(map);
}

void FontSystemController::announce() { update({QString::fromLatin1(FontPickerController::kUpdateId)}); }
