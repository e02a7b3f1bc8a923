// The demo account's saved designs in devcloud carry covers made as the app's save makes them: the
// design's own document rendered anti-aliased on a transparent picture, here with a clear margin
// so that a card's rounded corners never cut the design.
#include <QImage>

#include "cloudspace/space_fixture.h"
#include "pages/save/design_cover.h"
#include "platform/image_codec.h"

namespace {

using sfx::Json;
using sfx::SpaceTest;

// The smallest rectangle holding every pixel that is not fully transparent.
QRect inked(const QImage& img) {
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0) r |= QRect(x, y, 1, 1);
    return r;
}

TEST_F(SpaceTest, SeededDesignCoversAreTheirDocumentsAntiAliasedWithAMargin) {
    int seen = 0;
    for (const Json& folder : designFolders()) {
        for (const Json& file : server->spaceFiles(email(), folder.value("id", ""))) {
            const std::string name = file.value("fileNameSave", "");
            SCOPED_TRACE(name);
            const std::optional<std::string> document = server->storedFile(file.value("filePath", ""));
            const std::optional<std::string> png = server->storedFile(file.value("coverPicPath", ""));
            ASSERT_TRUE(document && png);
            const std::optional<QImage> cover = ImageCodec::decode(QByteArray::fromStdString(*png));
            ASSERT_TRUE(cover.has_value());
            const QImage c = cover->convertToFormat(QImage::Format_ARGB32);

            // The design inside, clear of every edge by a margin.
            const QRect design = inked(c);
            ASSERT_FALSE(design.isEmpty());
            const int margin = std::max(c.width(), c.height()) / 20;
            EXPECT_GE(design.left(), margin);
            EXPECT_GE(design.top(), margin);
            EXPECT_LE(design.right(), c.width() - 1 - margin);
            EXPECT_LE(design.bottom(), c.height() - 1 - margin);

            // Anti-aliased: the outlines have partly covered pixels, many of them.
            int partial = 0;
            for (int y = 0; y < c.height(); ++y)
                for (int x = 0; x < c.width(); ++x) partial += qAlpha(c.pixel(x, y)) > 0 && qAlpha(c.pixel(x, y)) < 255;
            EXPECT_GT(partial, 100);

            // The document as the app renders it (one pixel per unit) is the same picture.
            const QString svg = QString::fromStdString(*document);
            EXPECT_TRUE(svg.contains(QStringLiteral("viewBox=\"0 0 864.00 864.00\"")));
            const QImage own = DesignCover::render(svg, QRectF(0, 0, 864, 864)).convertToFormat(QImage::Format_ARGB32);
            const QRect ownDesign = inked(own);
            ASSERT_EQ(ownDesign.size(), design.size()) << "rendered at one pixel per unit";
            EXPECT_EQ(ownDesign.topLeft(), QPoint(0, 0)) << "saved with its bounds at the origin";
            int differing = 0;
            for (int y = 0; y < design.height(); ++y)
                for (int x = 0; x < design.width(); ++x)
                    differing += own.pixel(x, y) != c.pixel(design.left() + x, design.top() + y);
            EXPECT_LT(differing, design.width() * design.height() / 100);
            ++seen;
        }
    }
    EXPECT_EQ(seen, 5);
}

}  // namespace
