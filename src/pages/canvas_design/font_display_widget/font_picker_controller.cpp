/*
 * Holds the online font catalogue, filters it, and turns a choice, a star or a download into
 * events, requests and stored preferences. `allFonts` keeps the full catalogue while `_fontList`
 * holds the filtered part that is shown; indexes from the catalogue list refer to the latter,
 * those from the favourites to the result of handleCollectList. onInit reads the font of the
 * selected text, and onReady then fetches the catalogue and takes over the download callbacks.
 * Views learn of changes through announce and read the state again. One instance registered
 * without a tag carries the name for the name field.
 */
#include "pages/canvas_design/font_display_widget/font_picker_controller.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <nlohmann/json.hpp>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/graphic/layer/text_layer.h"
#include "core/painting_board/painting_board.h"
#include "core/provider/font_provider.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/log.h"
#include "foundation/manager/download_manager.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "platform/event_bus.h"
#include "widgets/easy_loading/easy_loading.h"

using Json = nlohmann::ordered_json;

namespace {
const QString kPickerLogTag = QStringLiteral("FontPickerController");

QString fontEnvelopeCode(const Json& j) {
    const auto it = j.find("code");
    return jsonValueText(it == j.end() ? nullptr : &*it);
}

bool isNonEmptyFontAnswer(const Json& j) {
    if (!j.is_object() || fontEnvelopeCode(j) != QLatin1String("200")) return false;
    const auto data = j.find("data");
    // An empty list is refused as well, so such an answer cannot replace a stored catalogue.
    return data != j.end() && data->is_array() && !data->empty();
}

Preferences& pickerPrefs() { return GlobalInstance::instance().ensurePreferences(); }

// The stored system favourites; absent, empty or unreadable text counts as none.
Json pickerSystemFavourites() {
    const QString text = pickerPrefs().getString(QString::fromLatin1(FontProvider::kSystemFontsCollectKey)).value_or(QString());
    if (text.isEmpty()) return Json::array();
    // With exceptions off, broken text parses to a discarded value, which is not an array and so
    // ends as an empty list.
    Json j = Json::parse(text.toStdString(), nullptr, false);
    return j.is_array() ? j : Json::array();
}

QString favouriteEntryText(const Json& entry, const char* key) {
    // Entries come from stored text, so one that is not an object, lacks the key or holds another
    // type gives an empty string.
    const auto it = entry.is_object() ? entry.find(key) : entry.end();
    return entry.is_object() && it != entry.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QByteArray readPickedFontFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

QString toString(FontDisplayCellType type) {
    return type == FontDisplayCellType::defaultFontCellType ? QStringLiteral("FontDisplayCellType.defaultFontCellType")
                                                            : QStringLiteral("FontDisplayCellType.collectFontCelltype");
}

// Returns the instance registered without a tag. On first use it is created in the FontProvider,
// which takes the ownership, and onInit and onReady are run by hand here. Without an application
// or provider the result can be null, so callers must test it.
FontPickerController* FontPickerController::untagged() {
    auto& registry = ControllerRegistry::instance();
    if (auto* c = registry.find<FontPickerController>()) return c;
    Application* app = Application::instance();
    FontProvider* fonts = app ? app->fontProvider() : nullptr;
    FontPickerController* c = nullptr;
    if (fonts) {
        if (!fonts->fontNameController()) fonts->setFontNameController(std::make_unique<FontPickerController>());
        c = qobject_cast<FontPickerController*>(fonts->fontNameController());
    }
    if (!c) return nullptr;
    registry.put<FontPickerController>(c);
    c->onInit();
    QTimer::singleShot(0, c, [c] { c->onReady(); });
    return c;
}

void FontPickerController::onInit() {
    isLoading = false;
    getCurrentFontName();
    collectChanged = false;
}

void FontPickerController::onReady() {
    fetchOnlineFonts();
    initListen();
    // Before the catalogue has arrived this gives -1, and setFontList looks the font up again when
    // the list comes.
    currentIndex = createCurrentFontIndex().value_or(-1);
}

void FontPickerController::onClose() {
    // Only a confirmed change of a favourite sets the flag, so an ordinary close costs no request.
    if (!collectChanged) return;
    collectChanged = false;
    pickerPrefs().remove(QString::fromLatin1(FontProvider::kOnlineFontsKey));
    // The controller goes with its view: this fetch outlives it, so the response cache and the
    // stored catalogue hold the changed favourites.
    HttpRequestOptions o;
    o.url = HttpApi::getFontList_url();
    o.cache = true;
    HttpClient::instance().request(std::move(o), QCoreApplication::instance(), [](HttpResult r) {
        if (r.ok && isNonEmptyFontAnswer(r.data))
            pickerPrefs().setString(QString::fromLatin1(FontProvider::kOnlineFontsKey), QString::fromStdString(r.data.dump()));
    });
}

// The reference points into `_fontList`, so it must not be kept across setFontList or
// filterSearch, which replace the data. Without a list it names a shared empty vector.
const std::vector<FontListData>& FontPickerController::shown() const {
    static const std::vector<FontListData> none;
    return _fontList && _fontList->data ? *_fontList->data : none;
}

void FontPickerController::setFontList(std::optional<Fontlist> list) {
    _fontList = std::move(list);
    // An empty or absent list leaves the index as it was. Otherwise the first font with the
    // current name wins, and no match gives -1.
    if (_fontList && _fontList->data && !_fontList->data->empty()) {
        currentIndex = -1;
        const auto& data = *_fontList->data;
        for (size_t i = 0; i < data.size(); ++i) {
            if (currentFontName && data[i].fontName == currentFontName) {
                currentIndex = int(i);
                break;
            }
        }
    }
}

std::optional<QString> FontPickerController::getCurrentFontName() {
    std::optional<QString> name;
    if (PaintingBoard* board = Application::currentBoard()) {
        if (auto text = board->selectProvider->selectedTextLayer()) name = text->fontName;
    }
    currentFontName = name;
    return name;
}

std::optional<int> FontPickerController::createCurrentFontIndex() const {
    Application* app = Application::instance();
    FontProvider* fonts = app ? app->fontProvider() : nullptr;
    if (!_fontList || !fonts || !fonts->currentFont || !fonts->currentFont->data.fontName) return std::nullopt;
    const auto& data = shown();
    for (size_t i = 0; i < data.size(); ++i)
        if (data[i].fontName == fonts->currentFont->data.fontName) return int(i);
    return std::nullopt;
}

void FontPickerController::initListen() {
    auto& dm = DownloadManager::instance();
    QPointer<FontPickerController> self(this);
    // Assigning replaces the callback held before, so download reports go to the controller that
    // ran this last. The guarded pointer is needed since the manager may call after the controller
    // is gone.
    dm.onComplete = [self](const QString& name, bool) {
        if (!self) return;
        self->downloadProgress.remove(name);
        self->announce();
    };
    dm.onProgress = [self](const QString& name, qint64 received, qint64 expected) {
        if (!self) return;
        // An unknown size reads as no progress yet.
        self->downloadProgress[name] = expected > 0 ? double(received) / double(expected) : 0.0;
        Log::d(kPickerLogTag, QStringLiteral("fontName = ") + name + QStringLiteral(" ; receive = ") + QString::number(received) +
                         QStringLiteral("  ; total = ") + QString::number(expected));
        self->announce();
    };
}

void FontPickerController::fetchOnlineFonts() {
    isLoading = true;
    announce();
    HttpRequestOptions o;
    o.url = HttpApi::getFontList_url();
    o.cache = true;
    HttpClient::instance().request(std::move(o), this, [this](HttpResult r) {
        isLoading = false;
        if (!r.ok) {
            announce();
            EasyLoading::dismiss();
            return;
        }
        if (isNonEmptyFontAnswer(r.data)) {
            try {
                // If this throws, nothing has been replaced yet, so the old list and the stored
                // catalogue stay in use.
                Fontlist list = Fontlist::fromJson(r.data);
                setFontList(std::nullopt);
                // The copy into `allFonts` has to come before the move below, which hands the
                // contents of `list` over.
                for (const FontListData& d : *list.data) allFonts.push_back(d);
                setFontList(std::move(list));
                pickerPrefs().setString(QString::fromLatin1(FontProvider::kOnlineFontsKey), QString::fromStdString(r.data.dump()));
            } catch (const std::exception& e) {
                Log::d(kPickerLogTag, QStringLiteral("font list not readable: ") + QString::fromUtf8(e.what()));
            }
        } else if (fontEnvelopeCode(r.data) != QLatin1String("200")) {
            // A 200 answer with an empty list lands in neither branch, so the shown list and the
            // stored catalogue stay as they are.
            EasyLoading::dismiss();
        }
        announce();
    });
}

void FontPickerController::filterSearch(const QString& text, const std::optional<QString>& language) {
    if (!_fontList) {
        announce();
        return;
    }
    std::vector<FontListData> out;
    for (const FontListData& d : allFonts) {
        // The match is case-sensitive, so "arial" does not find "Arial"; an empty text is
        // contained in each name and lets all named fonts through.
        if (!d.fontName || !d.fontName->contains(text, Qt::CaseSensitive)) continue;
        if (language && (!d.language || !d.language->contains(*language, Qt::CaseSensitive))) continue;
        out.push_back(d);
    }
    // Only the shown data is replaced. Since the loop reads `allFonts`, a shorter search text
    // brings fonts back without a new request.
    _fontList->data = std::move(out);
    announce();
}

void FontPickerController::filterCollectSearch(const QString& text) {
    collectSearchText = text;
    announce();
}

std::vector<FontListData> FontPickerController::handleCollectList() const {
    std::vector<FontListData> all;
    // Catalogue favourites come first and the stored system ones after them. fontSelected and
    // deletedCollect rebuild this list to resolve an index, so the order and the search text must
    // match what the view shows.
    for (const FontListData& d : shown())
        if (d.isCollection == QLatin1String("1")) all.push_back(d);
    for (const Json& entry : pickerSystemFavourites()) {
        FontListData d;
        d.fontName = favouriteEntryText(entry, "fontName");
        d.family = d.fontName;
        d.fontLoalPath = favouriteEntryText(entry, "fontLoalPath");
        d.isCollection = QStringLiteral("1");
        d.type = QStringLiteral("collect");
        all.push_back(std::move(d));
    }
    // Trimming only decides whether the text is blank. The match uses it as typed, so " Sans"
    // finds "Noto Sans" but not "Sans".
    if (collectSearchText.trimmed().isEmpty()) return all;
    std::vector<FontListData> out;
    for (const FontListData& d : all)
        if (d.fontName && d.fontName->contains(collectSearchText, Qt::CaseSensitive)) out.push_back(d);
    return out;
}

// `isCollection` is the flag wanted, not the present one. The local data changes only after the
// server has answered with code 200.
void FontPickerController::collectFont(const QString& fontId, const QString& isCollection) {
    if (fontId.isEmpty() || isCollection.isEmpty()) {
        Log::d(kPickerLogTag, QStringLiteral("收藏字体失败！"));
        return;
    }
    // One request at a time: a star tapped while another waits is ignored. The reply clears the
    // flag before its checks, so a failure does not block the next tap.
    if (isCollecting) return;
    isCollecting = true;
    Json body = {{"fontId", fontId.toStdString()}, {"isCollection", isCollection.toStdString()}};
    HttpClient::instance().post(HttpApi::get_font_collect(), std::move(body), this, [this, fontId, isCollection](HttpResult r) {
        isCollecting = false;
        if (!r.ok) {
            Log::d(kPickerLogTag, r.message + QStringLiteral(" (") + QString::number(r.code) + QLatin1Char(')'));
            return;
        }
        if (fontEnvelopeCode(r.data) != QLatin1String("200")) return;
        if (_fontList && _fontList->data) {
            for (FontListData& d : *_fontList->data) {
                if (d.id != fontId) continue;
                d.isCollection = isCollection == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
                break;
            }
        }
        // The search starts from `allFonts`: it keeps the new flag too.
        for (FontListData& d : allFonts)
            if (d.id == fontId) d.isCollection = isCollection == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
        // The stored catalogue still has the old flag, so it is dropped, and `collectChanged`
        // makes onClose fetch a fresh one.
        pickerPrefs().remove(QString::fromLatin1(FontProvider::kOnlineFontsKey));
        collectChanged = true;
        announce();
    });
}

void FontPickerController::deletedCollect(int index) {
    const std::vector<FontListData> list = handleCollectList();
    if (index < 0 || size_t(index) >= list.size()) return;
    const FontListData& record = list[size_t(index)];
    if (record.type != QStringLiteral("collect")) {
        collectFont(record.id, record.isCollection == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0"));
        return;
    }
    Json stored = pickerSystemFavourites();
    if (stored.empty()) return;
    const QString name = record.fontName.value_or(QString());
    Json kept = Json::array();
    // Removal goes by name, so each stored entry with that name goes. `record` points into the
    // local copy of the list and stays valid meanwhile.
    for (const Json& entry : stored)
        if (favouriteEntryText(entry, "fontName") != name) kept.push_back(entry);
    pickerPrefs().setString(QString::fromLatin1(FontProvider::kSystemFontsCollectKey), QString::fromStdString(kept.dump()));
    announce();
}

void FontPickerController::fontSelected(int index, FontDisplayCellType cellType) {
    if (cellType == FontDisplayCellType::defaultFontCellType) {
        const auto& data = shown();
        if (index < 0 || size_t(index) >= data.size()) return;
        const std::optional<QString> name = data[size_t(index)].fontName;
        if (!checkFontDownloaded(name)) return;
        // The index has to be set before updateFontLayer, which reads it to find the font.
        currentIndex = index;
        currentFontName = name;
        updateFontLayer();
        announce();
        announceNameLater();
        return;
    }
    const std::vector<FontListData> list = handleCollectList();
    if (index < 0 || size_t(index) >= list.size()) return;
    const FontListData record = list[size_t(index)];
    if (record.type == QStringLiteral("collect")) {
        // A system favourite is read from its file, so the download check is skipped.
        // updateSystemFontLayer takes the name from `currentFontName`, which must be set first.
        currentFontName = record.fontName;
        updateSystemFontLayer(record);
        return;
    }
    if (!checkFontDownloaded(record.fontName)) return;
    const auto& data = shown();
    // updateFontLayer needs a position in the shown catalogue, not in the favourites. With A, B, C
    // shown and B, C starred, favourite 1 is C and becomes index 2.
    currentIndex = -1;
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i].fontName == record.fontName) {
            currentIndex = int(i);
            break;
        }
    }
    currentFontName = record.fontName;
    updateFontLayer();
    announce();
    announceNameLater();
}

QFuture<void> FontPickerController::downloadFont(const QString& id) {
    Log::d(kPickerLogTag, QStringLiteral("downloadFont"));
    const auto& data = shown();
    int found = -1;
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i].id == id) {
            found = int(i);
            break;
        }
    }
    Application* app = Application::instance();
    if (found < 0 || !app || !app->fontProvider()) return QtFuture::makeReadyFuture();
    QFuture<void> done = app->fontProvider()->downloadFont(getFontData(found));
    announce();  // the cell shows the download as started
    QPointer<FontPickerController> self(this);
    return done.then(this, [self] {
        if (self) self->announce();
    });
}

void FontPickerController::updateFontLayer() {
    std::shared_ptr<const FontData> font = getFontData(currentIndex);
    // The font goes out on two channels, the dispatcher and the event bus, sharing one copy. An
    // index outside the list gives a null font.
    EventDispatcher::dispatch(RefreshCanvasTextEvent(nullptr, font));
    eventBus().fireNew<RefreshCanvasTextEvent>(nullptr, font);
}

void FontPickerController::updateSystemFontLayer(const FontListData& record) {
    SystemFontMap map{readPickedFontFile(record.fontLoalPath.value_or(QString())), currentFontName.value_or(QString()),
                      record.family.value_or(QString())};
    if (FontPickerController* name = untagged()) name->updateName(currentFontName.value_or(QString()));
    if (Application* app = Application::instance(); app && app->fontProvider()) {
        FontListData current;
        current.fontName = map.fontName;
        current.family = map.family;
        // The provider gets the font before the events go out, so a handler that asks for it sees
        // the new one.
        app->fontProvider()->currentFont = std::make_shared<FontData>(current);
    }
    EventDispatcher::dispatch(SystemFontRefreshCanvasTextEvent(map));
    eventBus().fireNew<SystemFontRefreshCanvasTextEvent>(map);
}

void FontPickerController::updateName(const QString& name) {
    currentFontName = name;
    announce();
    announceNameLater();
}

std::shared_ptr<FontData> FontPickerController::getFontData(int index) const {
    const auto& data = shown();
    if (index < 0 || size_t(index) >= data.size()) return nullptr;
    // A copy, so a later filter does not alter a font already handed out.
    return std::make_shared<FontData>(data[size_t(index)]);
}

bool FontPickerController::checkFontDownloaded(const std::optional<QString>& name) {
    if (!name) return false;
    // The stored list of names decides; the font file itself is not looked for.
    return pickerPrefs().getStringList(QString::fromLatin1(DownloadManager::kFontListKey)).value_or(QStringList()).contains(*name);
}

bool FontPickerController::checkFontDownloading(const std::optional<QString>& name) {
    return name && DownloadManager::instance().downloadTasks().contains(*name);
}

double FontPickerController::getFontDownloadedProgress(const std::optional<QString>& name) const {
    return name ? downloadProgress.value(*name, 0.0) : 0.0;
}

QString FontPickerController::progressText(double fraction) {
    // The result has two decimals: 512 of 2048 bytes is 0.25 and reads "25.00%".
    return QString::number(fraction * 100.0, 'f', 2) + QLatin1Char('%');
}

void FontPickerController::announce() { update({QString::fromLatin1(kUpdateId)}); }

void FontPickerController::announceNameLater() {
    QTimer::singleShot(kNameUpdateDelayMs, this, [this] {
        update({QString::fromLatin1(kNameUpdateId)});
        // The name field listens to the untagged instance: a list's own choice reaches it too.
        auto* names = ControllerRegistry::instance().find<FontPickerController>();
        if (names && names != this) names->update({QString::fromLatin1(kNameUpdateId)});
    });
}
