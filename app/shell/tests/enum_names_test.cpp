// The name tables of the enumerations that core tables store by member name.

#include "app/ai/ai_kinds.h"
#include "app/lectures/recording_status.h"
#include "app/notebook/asset_kind.h"
#include "app/notebook/page_background.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

// Accepts a table of whatever length N the argument has, so a new member needs no change here.
// Entry i must hold the member whose value is i: entry 3 must hold value 3, which works only for
// enumerations numbered from 0 without gaps.
template <class E, size_t N>
void expectNamesRoundTrip(const EnumNames<E, N>& names)
{
    for (size_t i = 0; i < N; ++i) {
        const auto& [member, name] = names.entries[i];
        EXPECT_EQ(int(member), int(i)) << name; // the table follows declaration order
        EXPECT_EQ(enumName(names, member), QLatin1String(name));
        EXPECT_EQ(enumMember(names, QString::fromLatin1(name)), member) << name;
    }
}

TEST(EnumNames, EveryMemberRoundTripsThroughItsName)
{
    // A table passed here is checked entry by entry, in both directions. A new stored enumeration
    // needs its own line.
    expectNamesRoundTrip(pageBackgroundNames);
    expectNamesRoundTrip(assetKindNames);
    expectNamesRoundTrip(recordingStatusNames);
    expectNamesRoundTrip(aiOutputKindNames);
    expectNamesRoundTrip(generationEngineNames);
    expectNamesRoundTrip(aiSourceKindNames);
    EXPECT_EQ(enumName(pageBackgroundNames, PageBackground::plannerWeekly), "plannerWeekly");
    EXPECT_EQ(enumName(aiOutputKindNames, AiOutputKind::conceptMap), "conceptMap");
}

// enumFromName gives a plain member even for an unknown name, so "lined" reads as blank, while
// enumMember gives an empty optional and leaves the choice to its caller.
TEST(EnumNames, UnknownNamesFallBackWhereTheTableSaysSo)
{
    EXPECT_EQ(enumFromName(pageBackgroundNames, u"lined"), PageBackground::blank);
    EXPECT_EQ(enumFromName(pageBackgroundNames, u"cornell"), PageBackground::cornell);
    EXPECT_EQ(enumFromName(recordingStatusNames, u"paused"), RecordingStatus::saved);
    EXPECT_EQ(enumMember(assetKindNames, u"video"), std::nullopt);
    EXPECT_EQ(enumMember(generationEngineNames, u"server"), std::nullopt);
    EXPECT_EQ(enumMember(aiSourceKindNames, u"note"), AiSourceKind::note);
}

} // namespace
} // namespace brivane
