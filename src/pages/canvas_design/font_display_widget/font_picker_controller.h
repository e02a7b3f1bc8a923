#pragma once
// The controller of the online and favourites font lists (and of the current-font-name field):
// one copy of the catalogue, its search, the download state of each font and the favourites.
#include <QFuture>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/metadata/fontlist_model.h"
#include "platform/screen_controller.h"

enum class FontDisplayCellType { defaultFontCellType, collectFontCelltype };
QString toString(FontDisplayCellType type);

class FontPickerController : public ScreenController {
    Q_OBJECT
public:
    static constexpr const char* kUpdateId = "font_list_update";
    static constexpr const char* kNameUpdateId = "font_selected_font_name_update";
    static constexpr const char* kPickerTag = "font_picker";
    static constexpr const char* kCollectTag = "font_collect";
    static constexpr int kNameUpdateDelayMs = 300;

    using ScreenController::ScreenController;

    void onInit() override;
    void onReady() override;
    void onClose() override;

    // The shown list; absent until the first answer.
    const std::optional<Fontlist>& fontList() const { return _fontList; }
    void setFontList(std::optional<Fontlist> list);
    // The shown records (none without a list).
    const std::vector<FontListData>& shown() const;

    std::optional<QString> getCurrentFontName();
    std::optional<int> createCurrentFontIndex() const;
    void initListen();
    void fetchOnlineFonts();
    void filterSearch(const QString& text, const std::optional<QString>& language);
    void filterCollectSearch(const QString& text);
    std::vector<FontListData> handleCollectList() const;
    void collectFont(const QString& fontId, const QString& isCollection);
    void deletedCollect(int index);
    void fontSelected(int index, FontDisplayCellType cellType);
    QFuture<void> downloadFont(const QString& id);
    void updateFontLayer();
    void updateSystemFontLayer(const FontListData& record);
    void updateName(const QString& name);
    std::shared_ptr<FontData> getFontData(int index) const;
    static bool checkFontDownloaded(const std::optional<QString>& name);
    static bool checkFontDownloading(const std::optional<QString>& name);
    double getFontDownloadedProgress(const std::optional<QString>& name) const;
    // The status text of a download in flight: the fraction × 100 with two decimals and "%".
    static QString progressText(double fraction);

    std::vector<FontListData> allFonts;
    int currentIndex = 0;
    std::optional<QString> currentFontName;
    QMap<QString, double> downloadProgress;
    bool isLoading = false;
    bool collectChanged = false;
    bool isCollecting = false;
    QString collectSearchText;

    // The untagged instance, registered anew when none is (the name-display controller).
    static FontPickerController* untagged();

private:
    void announce();
    void announceNameLater();
    std::optional<Fontlist> _fontList;
};
