#pragma once
// The system font tab's controller: scans the font folders (only after the user agreed), keeps
// the favourite system fonts in the preferences and applies a tapped font to the selected texts.
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/metadata/fontlist_model.h"
#include "platform/screen_controller.h"

class FontSystemController : public ScreenController {
    Q_OBJECT
public:
    static constexpr int kRegisterBatch = 1;  // fonts registered per turn of the event loop

    explicit FontSystemController(QObject* parent = nullptr);

    void onInit() override;
    void onReady() override;
    void onClose() override;

    // The folders scanned, in order: the platform's, or the ones a test gives.
    struct Folder {
        QString path;
        bool recursive = false;
        bool onlyIfExists = false;
    };
    static std::vector<Folder> defaultFolders();
    static std::function<std::vector<Folder>()>& foldersSeam();
    // Whether a file of the font folders is listed. Windows lists every file but ".fon" and
    // ".CompositeFont" ones (case-sensitive); elsewhere only .ttf, .otf and .ttc files besides.
    enum class SuffixRule { windows, unixLike };
    static SuffixRule& suffixRule();  // the platform's; tests may change it
    static bool listsFile(const QString& path);

    void displayAgreeUsedFont();
    void getSystemLibaryFonts();
    void filterSearch(const QString& text);
    void handleCollect(int index);
    void tapRow(int index);
    void updateFontLayer();
    bool isScanning() const { return _scanning; }

    std::optional<std::vector<FontListData>> systemFonts;
    std::vector<FontListData> allSystemFonts;
    int currentIndex = 0;
    QString currentFontName;

    // The registered instance, registered anew when none is.
    static FontSystemController* registered();

signals:
    // The scan has published its list.
    void scanned();

private:
    void announce();
    void registerNext(std::shared_ptr<std::vector<std::pair<FontListData, QByteArray>>> read, size_t from,
                      std::shared_ptr<std::vector<FontListData>> list);
    bool _scanning = false;
    bool _closed = false;
};
