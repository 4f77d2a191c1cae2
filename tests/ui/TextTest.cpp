// The station's GBK texts reach the toolkit as the right Unicode, and go back
// to the same bytes.
#include "ui/Text.h"

#include <QLabel>

#include <gtest/gtest.h>

#include "tests/ui/QtTestEnvironment.h"

namespace nimla::ui {
namespace {

TEST(Text, GbkLiteralReachesALabelAsItsUnicodeText)
{
    QLabel label;
    // A narrow literal is GBK bytes in this program.
    label.setText(fromGbk("举升器升"));
    EXPECT_EQ(label.text(), QStringLiteral(u"举升器升"));
    EXPECT_EQ(label.text().size(), 4);
    EXPECT_EQ(toGbk(label.text()), std::string("举升器升"));
    EXPECT_EQ(toGbk(label.text()), std::string("\xBE\xD9\xC9\xFD\xC6\xF7\xC9\xFD"));
}

TEST(Text, NullAndInvalidInputGiveDefinedTexts)
{
    EXPECT_TRUE(fromGbk(static_cast<const char*>(nullptr)).isEmpty());
    // A lead byte with no second byte becomes the replacement character.
    EXPECT_EQ(fromGbk("COM6\xB0"), QStringLiteral(u"COM6\uFFFD"));
}

}  // namespace
}  // namespace nimla::ui
