#include "app/playlist_guide.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/records.h"
#include "playlist/user_playlists.h"
#include "support/temp_dir.h"

namespace vistrel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// 2026-01-01 12:00 UTC.
constexpr int64_t kNow = 1767268800;

// Two guide channels; programmes before, inside and after the day from kNow.
const char* const kGuide =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
    "<channel id=\"one.id\"><display-name>Guide One</display-name></channel>\n"
    "<channel id=\"two.id\"><display-name> beta TWO </display-name></channel>\n"
    "<programme start=\"20260101100000 +0000\" stop=\"20260101110000 +0000\" channel=\"one.id\">"
    "<title>Gone</title></programme>\n"
    "<programme start=\"20260101113000 +0000\" stop=\"20260101123000 +0000\" channel=\"one.id\">"
    "<title>Morning</title><desc>About it</desc></programme>\n"
    "<programme start=\"20260101123000 +0000\" stop=\"20260101133000 +0000\" channel=\"one.id\">"
    "<title>Noon</title></programme>\n"
    "<programme start=\"20260102130000 +0000\" stop=\"20260102140000 +0000\" channel=\"one.id\">"
    "<title>Tomorrow late</title></programme>\n"
    "<programme start=\"20260101120000 +0000\" stop=\"20260101130000 +0000\" channel=\"two.id\">"
    "<title>Two now</title></programme>\n"
    "</tv>\n";

const char* const kPlaylist =
    "#EXTM3U url-tvg=\"GUIDE\"\n"
    "#EXTINF:-1 tvg-id=\"one.id\",Alpha\n"
    "http://127.0.0.1/a\n"
    "#EXTINF:-1,Beta Two\n"
    "http://127.0.0.1/b\n"
    "#EXTINF:-1 tvg-id=\"none.id\",Gamma\n"
    "http://127.0.0.1/c\n";

struct Fixture {
  TempDir dir;
  Catalogue catalogue;
  PlaylistGuideJob job;

  explicit Fixture(const std::string& playlist_text) {
    WriteTestFile(dir.path() / "guide.xml", kGuide);
    std::string text = playlist_text;
    if (const auto at = text.find("GUIDE"); at != std::string::npos) {
      text.replace(at, 5, (dir.path() / "guide.xml").string());
    }
    job.copy = dir.path() / "1.m3u";
    WriteTestFile(job.copy, text);
    const UserPlaylist playlist{"List", job.copy.string(), "1.m3u"};
    EXPECT_TRUE(ReadPlaylistChannels(catalogue, playlist, job.copy, {}).ok());
    job.playlist_name = "List";
    job.addresses = PlaylistGuideAddressesOf(job.copy);
    for (const Channel& channel : catalogue.channels) {
      job.channels.push_back({channel.id, channel.name.str(), channel.url.str()});
    }
  }
  int32_t IdOf(const std::string& name) const {
    for (const Channel& channel : catalogue.channels) {
      if (channel.name == name) return channel.id;
    }
    return 0;
  }
};

std::vector<std::string> Titles(const std::vector<GuideProgramme>* programmes) {
  std::vector<std::string> titles;
  if (programmes != nullptr) {
    for (const GuideProgramme& p : *programmes) titles.push_back(p.title);
  }
  return titles;
}

TEST(PlaylistGuideTest, MatchesByGuideIdAndByNameAndKeepsTheComingDay) {
  Fixture f(kPlaylist);
  ASSERT_EQ(f.job.addresses.size(), 1u);
  std::vector<std::string> failures;
  const Result<PlaylistGuide> guide = FetchPlaylistGuide(f.job, kNow, nullptr, failures);
  ASSERT_TRUE(guide.ok()) << guide.error;
  EXPECT_THAT(failures, IsEmpty());
  // By tvg-id (its name matches no display-name); the ended and the too-late ones dropped.
  EXPECT_THAT(Titles(guide.value->Find(f.IdOf("Alpha"))), ElementsAre("Morning", "Noon"));
  // By name, ignoring case and surrounding blanks.
  EXPECT_THAT(Titles(guide.value->Find(f.IdOf("Beta Two"))), ElementsAre("Two now"));
  // A tvg-id the guide lacks and a name it lacks: nothing.
  EXPECT_EQ(guide.value->Find(f.IdOf("Gamma")), nullptr);

  const std::optional<ChannelNowNext> now_next = guide.value->NowNext(f.IdOf("Alpha"), kNow);
  ASSERT_TRUE(now_next.has_value());
  EXPECT_EQ(now_next->first.title, "Morning");
  ASSERT_TRUE(now_next->has_second);
  EXPECT_EQ(now_next->second.title, "Noon");
  EXPECT_EQ(guide.value->Find(f.IdOf("Alpha"))->front().description, "About it");
}

TEST(PlaylistGuideTest, AGuideThatCannotBeReadIsToldWithoutItsAddress) {
  Fixture f(kPlaylist);
  f.job.addresses.insert(f.job.addresses.begin(), "http://user:secret@127.0.0.1:1/g.xml");
  std::vector<std::string> failures;
  const Result<PlaylistGuide> guide = FetchPlaylistGuide(f.job, kNow, nullptr, failures);
  ASSERT_TRUE(guide.ok()) << guide.error;
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].find("secret"), std::string::npos) << failures[0];
  // The second guide still gives its programmes.
  EXPECT_THAT(Titles(guide.value->Find(f.IdOf("Alpha"))), ElementsAre("Morning", "Noon"));
}

TEST(PlaylistGuideTest, APlaylistWithoutGuideHasNoAddresses) {
  for (const char* header : {"#EXTM3U\n", "#EXTM3U x-tvg-url=\"\"\n", ""}) {
    Fixture f(std::string(header) + "#EXTINF:-1,Alpha\nhttp://127.0.0.1/a\n");
    EXPECT_THAT(f.job.addresses, IsEmpty()) << header;
  }
}

TEST(PlaylistGuideTest, KeptTextsAreCut) {
  PlaylistGuide guide;
  Programme programme;
  programme.start = kNow;
  programme.stop = kNow + 60;
  programme.title = "T";
  programme.description = std::string(kPlaylistGuideMaxText - 1, 'x') + "\xC3\xA9";
  guide.Add(-5, std::move(programme), kNow);
  ASSERT_NE(guide.Find(-5), nullptr);
  EXPECT_EQ(guide.Find(-5)->front().description.size(), kPlaylistGuideMaxText - 1);
}

}  // namespace
}  // namespace vistrel
