/*
 * Checks the SVG text that layers write, first as fragments from toSvgString on shapes, folders,
 * groups and images, then as a whole document from DesignSvg::designDocument. Fragments are
 * compared with literal strings, so spacing and the spelling of numbers count as part of the
 * output. Image data is pulled back out of the data URI and compared byte for byte with what the
 * layer stores. One document is also drawn with QSvgRenderer and sampled by pixel, and a large
 * design is checked by counting its tags.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QSvgRenderer>
#include <QRegularExpression>

#include "core/graphic/layer/design_svg.h"
#include "platform/image_codec.h"
#include "core/graphic/layer/feature/feature_layer.h"
#include "support/layer_fixtures.h"

using namespace fx;

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

// The two spaces after the tag name are part of the expected text, as the comparisons are exact.
const char* kSquarePath = R"(<path  fill-rule="evenodd" fill="#ff0000" fill-opacity="1.0" d="M0 0L10 0L10 10L0 10Z"/>)";

// Reads the first data URI in the fragment and decodes its base64 part. Without a match it returns
// an empty array and leaves mime as it was, so a variable used twice may still hold the earlier
// type.
QByteArray payloadOf(const QString& fragment, QString* mime = nullptr) {
    static const QRegularExpression re(QStringLiteral("xlink:href=\"data:([^;]+);base64,([^\"]*)\""));
    const auto m = re.match(fragment);
    if (!m.hasMatch()) return {};
    if (mime) *mime = m.captured(1);
    return QByteArray::fromBase64(m.captured(2).toLatin1());
}

}  // namespace

TEST(SvgWriterTest, ShapeFragments) {
    auto s = square(0, 0, 10);
    EXPECT_EQ(s->toSvgString(), q(kSquarePath));

    // The colour is ARGB: alpha 0x80 is 128, and 128 / 255 gives the opacity 0.50196..., while the
    // other three bytes become #5bd0d8. The rectangle is x, y, width, height, so its right edge
    // lies at 0.5 + 2 = 2.5.
    auto stroke = std::make_shared<ShapeLayer>(rectPath(0.5, 0, 2, 1), strokeStyle(0x805BD0D8, 1.5));
    EXPECT_EQ(stroke->toSvgString(),
              q(R"(<path  fill="none"  stroke="#5bd0d8" stroke-opacity="0.5019607843137255" stroke-width="1.5" d="M0.5 0L2.5 0L2.5 1L0.5 1Z"/>)"));

    // Neither fill nor stroke: the shape stays unpainted for any reader.
    auto bare = std::make_shared<ShapeLayer>(rectPath(0, 0, 1, 1), PathStyle{});
    EXPECT_EQ(bare->toSvgString(), q(R"(<path  fill="none"  d="M0 0L1 0L1 1L0 1Z"/>)"));

    // The option lifts the visibility check only; once the layer is deleted, the result is empty
    // with or without it.
    LayerSvgOptions ignore;
    ignore.ignoreInVisible = true;
    s->setVisible(false);
    // A hidden layer gives a present but empty string. That differs from a missing value, which
    // would not compare equal to QString().
    EXPECT_EQ(s->toSvgString(), QString());
    EXPECT_EQ(s->toSvgString(ignore), q(kSquarePath));
    s->layerHelper.deleted = true;
    EXPECT_EQ(s->toSvgString(), QString());
    EXPECT_EQ(s->toSvgString(ignore), QString());

    // A line writes like any shape.
    EXPECT_EQ(line({0, 0}, {100, 0})->toSvgString(),
              q(R"(<path  fill="none"  stroke="#000000" stroke-opacity="1.0" stroke-width="1.0" d="M0 0L100 0"/>)"));
}

TEST(SvgWriterTest, ContainerFragments) {
    auto visible = square(0, 0, 10);
    auto hidden = square(0, 0, 10);
    hidden->setVisible(false);
    auto folder = container({visible, hidden});
    EXPECT_EQ(folder->toSvgString(), q(kSquarePath));
    // ignoreInVisible is not passed on to the children.
    LayerSvgOptions ignore;
    ignore.ignoreInVisible = true;
    EXPECT_EQ(folder->toSvgString(ignore), q(kSquarePath));

    // A group wraps its children in a g element, where a plain folder just joins their text. The
    // FeatureLayer has no SVG form and returns no value, so its parent skips it.
    auto group = container<GroupLayer>({square(0, 0, 10), std::make_shared<FeatureLayer>()});
    EXPECT_EQ(group->toSvgString(), q("<g>") + q(kSquarePath) + q("</g>"));
    EXPECT_EQ(container<GroupLayer>({})->toSvgString(), q("<g></g>"));
    EXPECT_EQ(container<GroupLayer>({std::make_shared<FeatureLayer>()})->toSvgString(), q("<g></g>"));
    EXPECT_EQ(container({std::make_shared<FeatureLayer>(), std::make_shared<FeatureLayer>()})->toSvgString(), QString());
    EXPECT_FALSE(std::make_shared<FeatureLayer>()->toSvgString().has_value());

    // The flag is set directly to leave the child visible, so the empty result comes from the
    // folder's own state.
    auto hiddenFolder = container({square(0, 0, 10)});
    hiddenFolder->layerHelper.visible = false;  // its child stays visible
    EXPECT_EQ(hiddenFolder->toSvgString(), QString());
    // A deleted group leaves nothing behind, not even an empty g pair, and its sibling is still
    // written.
    auto deletedGroup = container<GroupLayer>({square(0, 0, 10)});
    deletedGroup->layerHelper.deleted = true;
    EXPECT_EQ(container({deletedGroup, square(0, 0, 10)})->toSvgString(), q(kSquarePath));
}

TEST(SvgWriterTest, ImageFragmentText) {
    auto img = imageLayer(640, 2, 0xFF00FF00, "PNG");
    const QString s = *img->toSvgString();
    const QString expected = q("      <image style=\"overflow:visible;\" width=\"640.0\" height=\"2.0\" "
                               "xlink:href=\"data:image/png;base64,") +
                             QString::fromLatin1(img->imageBytes.toBase64()) +
                             q("\" transform=\"matrix(1.0 0.0 0.0 1.0 0.0 0.0)\"> </image>\n    ");
    EXPECT_EQ(s, expected);

    // The second transform is applied after the first: the offset stays 10.25, -3. In the opposite
    // order the scaling would turn it into 5.125, -6.
    img->transform(Matrix4::scaling(0.5, 2));
    img->transform(Matrix4::translation(10.25, -3));
    EXPECT_TRUE(img->toSvgString()->contains(q("transform=\"matrix(0.5 0.0 0.0 2.0 10.25 -3.0)\"")));
    // The size is the picture's pixel size, whatever the transform.
    EXPECT_TRUE(img->toSvgString()->contains(q("width=\"640.0\" height=\"2.0\"")));
}

TEST(SvgWriterTest, DataUriNamesTheRealType) {
    struct Case {
        const char* format;
        const char* mime;
    };
    const Case cases[] = {{"PNG", "image/png"}, {"JPEG", "image/jpeg"}, {"BMP", "image/bmp"}, {"WEBP", "image/webp"}};
    for (const Case& c : cases) {
        auto img = imageLayer(4, 4, 0xFF336699, c.format);
        // Stops when the encoder gave no bytes, since empty data would be reported as image/png
        // and hide the real cause.
        ASSERT_FALSE(img->imageBytes.isEmpty()) << c.format;
        QString mime;
        const QByteArray payload = payloadOf(*img->toSvgString(), &mime);
        EXPECT_EQ(mime, q(c.mime)) << c.format;
        EXPECT_EQ(payload, img->imageBytes) << c.format;
    }
    // The lengths are passed because the data contains zero bytes, at which a plain C string would
    // end. RIFF alone does not make a WebP: with WAVE at offset 8 the type falls back to
    // image/png, as it does for empty data.
    EXPECT_EQ(ImageExt::sniffMimeType(QByteArray("GIF89a\x01\x00", 8)), q("image/gif"));
    EXPECT_EQ(ImageExt::sniffMimeType(QByteArray("RIFF\0\0\0\0WAVE", 12)), q("image/png"));
    EXPECT_EQ(ImageExt::sniffMimeType(QByteArray()), q("image/png"));
}

TEST(SvgWriterTest, NumChannelsReencodesAsBmpOnlyOutsideGroups) {
    QImage pic = solidImage(3, 2, 0x80FF0000);  // half-transparent red
    auto direct = std::make_shared<ImageLayer>(pic, encode(pic, "PNG"));
    auto inGroup = std::make_shared<ImageLayer>(pic, encode(pic, "PNG"));
    auto folder = container({direct, container<GroupLayer>({inGroup})});
    LayerSvgOptions four;
    four.numChannels = 4;
    const QString svg = *folder->toSvgString(four);
    // The direct image is the folder's first child, so the text before the first g tag is its
    // fragment and the rest belongs to the group.
    const int split = svg.indexOf(q("<g>"));
    ASSERT_GT(split, 0);

    QString mime;
    const QByteArray bmp = payloadOf(svg.left(split), &mime);
    EXPECT_EQ(mime, q("image/bmp"));
    ASSERT_TRUE(bmp.startsWith("BM"));
    const QImage back = QImage::fromData(bmp);
    ASSERT_EQ(back.size(), QSize(3, 2));
    EXPECT_EQ(qRed(back.pixel(0, 0)), 255);
    EXPECT_NEAR(qAlpha(back.pixel(2, 1)), 128, 1);

    // The image inside the group keeps its stored bytes.
    EXPECT_EQ(payloadOf(svg.mid(split), &mime), inGroup->imageBytes);
    EXPECT_EQ(mime, q("image/png"));

    // Three and one channels decode too.
    for (int n : {1, 3}) {
        const QImage img = QImage::fromData(ImageCodec::encodeBmp(pic, n));
        EXPECT_EQ(img.size(), QSize(3, 2)) << n;
    }
}

TEST(SvgWriterTest, UndecodableBytesFailOnlyWhenReencoding) {
    QImage pic = solidImage(2, 2, 0xFF000000);
    // The picture is valid but the stored bytes are not. Plain writing just wraps the bytes in
    // base64, while a channel count makes the writer decode them, and that throws even though a
    // usable picture is at hand.
    auto img = std::make_shared<ImageLayer>(pic, QByteArray("not an image"));
    EXPECT_TRUE(img->toSvgString().has_value());
    LayerSvgOptions four;
    four.numChannels = 4;
    EXPECT_THROW(img->toSvgString(four), LayerSvgError);
}

TEST(SvgWriterTest, DesignDocument) {
    auto root = container({square(0, 0, 10)});
    const QString doc = DesignSvg::designDocument(*root);
    EXPECT_EQ(doc, q("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                     "x=\"0px\" y=\"0px\" viewBox=\"0 0 864.00 864.00\">") +
                       q(kSquarePath) + q("</svg>\n      "));

    // A standard SVG reader draws it: the square, and the image through its matrix.
    auto img = imageLayer(8, 8, 0xFF0000FF);
    img->transform(Matrix4::translation(400, 400));
    root->addChild(img);
    QSvgRenderer renderer(DesignSvg::designDocument(*root).toUtf8());
    ASSERT_TRUE(renderer.isValid());
    // The canvas matches the 864 by 864 viewBox, so one SVG unit is one pixel. The image covers
    // 400 to 408 on both axes: 404 falls inside it and 420 on the white background.
    QImage out(864, 864, QImage::Format_ARGB32);
    out.fill(Qt::white);
    {
        QPainter p(&out);
        renderer.render(&p);
    }
    EXPECT_EQ(out.pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(out.pixel(404, 404), 0xFF0000FFu);
    EXPECT_EQ(out.pixel(420, 420), 0xFFFFFFFFu);
}

// Its writing time is measured by BM_DesignDocument1098Layers in tests/bench/boards_bench.cpp.
TEST(SvgWriterTest, ThousandLayerDesignWritesEveryPathAndGroup) {
    auto root = thousandLayerDesign();
    // The count includes the root itself, hence 1,098 + 1.
    ASSERT_EQ(root->findMaps().size(), 1099);  // 1,098 layers below the root

    const QString doc = DesignSvg::designDocument(*root);
    EXPECT_EQ(doc.count(q("<path ")), 997);
    EXPECT_EQ(doc.count(q("<g>")), 100);
}
