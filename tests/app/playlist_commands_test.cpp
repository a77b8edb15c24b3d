#include "app/playlist_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/lifecycle.h"
#include "browser/view_commands.h"
#include "catalogue/lookups.h"
#include "catalogue/package.h"
#include "catalogue/user_files.h"
#include "channel_actions/channel_menu_state.h"
#include "common/date_time.h"
#include "playlist/user_playlists.h"
#include "support/temp_dir.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const double kVersion = DateTimeFromCivil(2010, 3, 14, 15, 30);

std::string Package() {
  return BuildPackage({
      {"version.dat", "201003141530"},
      {"countries.dat", "0|All Countries\r\n7|NO\r\n"},
      {"genres.dat", "0|All Genres\r\n5|News\r\n"},
      {"tv.dat", "1|Zeta News|http://127.0.0.1/1|800|1||7|5||9|2|0|0|0|0|0\r\n"},
  });
}

const char* const kPlaylist =
    "#EXTM3U\n"
    "#EXTINF:-1 tvg-id=\"b.no\" tvg-logo=\"http://127.0.0.1/b.png\" tvg-country=\"NO\" "
    "group-title=\"News\",Beta One\n"
    "http://user:secret@127.0.0.1/b\n"
    "#EXTINF:-1 tvg-country=\"SE\" group-title=\"Music, Pop\",Алфа\n"
    "http://127.0.0.1/a\n"
    "#EXTINF:-1,Broken\n";

// One run of the program without its windows, on files in a temporary folder.
struct Program {
  explicit Program(const fs::path& root)
      : root(root),
        data(root / "share" / "Orvane" / "Vistrel"),
        state(data, SettingsStore(root / "config" / "settings.ini")) {}

  LoadReport Start() {
    state = ProgramState(data, SettingsStore(root / "config" / "settings.ini"));
    return LoadAtStartUp(state, [] { return kVersion + 1; });
  }
  void ShowPlaylists() {
    ASSERT_TRUE(ShowView(state.store, state.catalogue.filter, View::kPlaylist).ok());
    RefreshView(state);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int32_t r = 0; r < state.visible_rows.count; ++r) out.push_back(Row(r).name);
    return out;
  }
  const Channel& Row(int32_t r) {
    return state.catalogue.channels.at(
        static_cast<std::size_t>(state.visible_rows.positions.at(r)));
  }
  int32_t PositionOf(std::string_view name) {
    const auto& c = state.catalogue.channels;
    const auto it =
        std::find_if(c.begin(), c.end(), [&](const Channel& x) { return x.name == name; });
    return it == c.end() ? -1 : static_cast<int32_t>(it - c.begin());
  }

  fs::path root;
  fs::path data;
  ProgramState state;
};

TEST(PlaylistCommands, AnOpenedPlaylistIsItsOwnViewAndComesBackAtTheNextStart) {
  TempDir dir;
  Program p(dir.path());
  WriteTestFile(p.data / kPackageFileName, Package());
  const fs::path file = dir.path() / "home" / "tv list.m3u";
  WriteTestFile(file, kPlaylist);
  ASSERT_TRUE(p.Start().ok());

  const Result<PlaylistOpened> opened = OpenPlaylistFile(p.state, file);
  ASSERT_TRUE(opened.ok()) << opened.error;
  EXPECT_EQ(opened.value->name, "tv list.m3u");
  EXPECT_EQ(opened.value->channels, 2u);
  EXPECT_EQ(opened.value->warnings, "line 6: #EXTINF without an address; the entry is skipped");
  p.ShowPlaylists();
  EXPECT_THAT(p.Names(), ElementsAre("Beta One", "Алфа"));

  // The playlist's details: genre and country from the tables (found or added), the guide id
  // and logo from the copy, the playlist's name as comment.
  const Channel& beta = p.Row(0);
  EXPECT_LT(beta.id, 0);
  EXPECT_TRUE(IsPlaylistChannel(beta));
  EXPECT_EQ(beta.genre_id, 5);
  EXPECT_EQ(beta.country_id, 7);
  EXPECT_EQ(beta.comment, "tv list.m3u");
  const Result<PlaylistChannelDetails> details =
      ReadPlaylistChannelDetails(PlaylistCopyPath(p.data, p.state.playlists.at(0)), beta);
  ASSERT_TRUE(details.ok()) << details.error;
  EXPECT_EQ(details.value->guide_id, "b.no");
  EXPECT_EQ(details.value->logo, "http://127.0.0.1/b.png");
  const Channel& alfa = p.Row(1);
  EXPECT_EQ(alfa.genre_name, "Music, Pop");
  EXPECT_GT(alfa.genre_id, 5);
  EXPECT_EQ(p.state.catalogue.genres.back().name, "Music, Pop");
  EXPECT_EQ(p.state.catalogue.countries.back().name, "SE");
  // The filter works on them as on any channel.
  p.state.catalogue.filter.genre_section_on = true;
  p.state.catalogue.filter.genre_id = static_cast<uint16_t>(alfa.genre_id);
  RefreshView(p.state);
  EXPECT_THAT(p.Names(), ElementsAre("Алфа"));
  p.state.catalogue.filter.genre_section_on = false;

  // A favourite made of a playlist channel: a negative id in favorites.dat, back after a start.
  const int32_t beta_id = beta.id;
  ASSERT_TRUE(MarkFavorite(p.state.catalogue, p.PositionOf("Beta One"), true));
  ASSERT_TRUE(SaveUserChanges(p.state).ok());
  std::vector<int32_t> stored;
  ASSERT_TRUE(LoadFavorites(p.data, stored).ok());
  EXPECT_THAT(stored, ElementsAre(beta_id));

  // The copy is in the data folder: the start finds it even with the file gone.
  fs::remove(file);
  const LoadReport again = p.Start();
  EXPECT_TRUE(again.ok()) << again.messages.front();
  EXPECT_EQ(p.state.catalogue.filter.view, View::kPlaylist);
  EXPECT_THAT(p.Names(), ElementsAre("Beta One", "Алфа"));
  EXPECT_EQ(p.Row(0).id, beta_id);
  EXPECT_EQ(p.Row(0).favorited, 1);

  // Removing forgets it: channels, copy and list line, also at the next start.
  ASSERT_EQ(p.state.playlists.size(), 1u);
  const fs::path copy = PlaylistCopyPath(p.data, p.state.playlists[0]);
  ASSERT_TRUE(fs::exists(copy));
  ASSERT_TRUE(RemovePlaylist(p.state, "tv list.m3u").ok());
  RefreshView(p.state);
  EXPECT_TRUE(p.Names().empty());
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(p.state.catalogue.genres.size(), 2u);
  ASSERT_TRUE(p.Start().ok());
  EXPECT_TRUE(p.Names().empty());
  EXPECT_EQ(p.state.catalogue.channels.size(), 1u);
}

TEST(PlaylistCommands, TheSameSourceReplacesItsPlaylistAndAFailureKeepsTheLastCopy) {
  TempDir dir;
  Program p(dir.path());
  ASSERT_TRUE(p.Start().ok());  // no package at all
  const std::string address = "https://user:pw@127.0.0.1:9/get.php?password=pw";
  ASSERT_TRUE(
      OpenPlaylistText(p.state, address, "#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1/1\n").ok());
  ASSERT_TRUE(
      OpenPlaylistText(p.state, address,
                       "#EXTM3U\n#EXTINF:-1,Two\nhttp://127.0.0.1/2\n#EXTINF:-1,Zwei\nhttp://2\n")
          .ok());
  ASSERT_EQ(p.state.playlists.size(), 1u);
  // Without a package the tables get their first entry, which stands for all in the lists.
  EXPECT_EQ(p.state.catalogue.countries.at(0), (Country{0, "All Countries"}));
  EXPECT_EQ(p.state.catalogue.genres.at(0), (Genre{0, "All Genres"}));
  EXPECT_EQ(p.state.playlists[0].name, "get.php");  // no credentials in what is shown
  EXPECT_EQ(p.state.playlists[0].source, address);
  p.ShowPlaylists();
  EXPECT_THAT(p.Names(), ElementsAre("Two", "Zwei"));

  // An answer that is no playlist (an error page, say) changes nothing.
  const Result<PlaylistOpened> junk = OpenPlaylistText(p.state, address, "<html>Oops</html>");
  ASSERT_FALSE(junk.ok());
  EXPECT_THAT(junk.error, HasSubstr("holds no channels"));
  EXPECT_THAT(junk.error, HasSubstr("line 1: the playlist does not start with #EXTM3U"));
  EXPECT_THAT(junk.error, HasSubstr("line 1: not an address; the line is skipped"));
  ASSERT_TRUE(p.Start().ok());
  EXPECT_THAT(p.Names(), ElementsAre("Two", "Zwei"));
  EXPECT_EQ(std::distance(fs::directory_iterator(p.data / kPlaylistCopiesFolder),
                          fs::directory_iterator()),
            1);

  // A file that cannot be read is said so, and nothing changes either.
  const Result<PlaylistOpened> missing = OpenPlaylistFile(p.state, dir.path() / "gone.m3u");
  ASSERT_FALSE(missing.ok());
  EXPECT_THAT(missing.error, HasSubstr("gone.m3u"));
  EXPECT_EQ(p.state.playlists.size(), 1u);
}

TEST(PlaylistCommands, IdsStayTheSameWhenEntriesMoveAndNeverCollide) {
  Catalogue catalogue;
  Channel package_channel;
  package_channel.id = 1;
  catalogue.channels.push_back(package_channel);
  const UserPlaylist playlist{"p", "/p.m3u", "1.m3u"};
  {
    PlaylistChannelMaker maker(catalogue, playlist, {});
    for (const char* title : {"A", "B", "A"}) {
      M3uEntry entry;
      entry.title = title;
      entry.url = "http://127.0.0.1/x";
      entry.headers.referrer = title;
      maker.Add(std::move(entry));
    }
  }
  ASSERT_EQ(catalogue.channels.size(), 4u);
  const int32_t a = catalogue.channels[1].id;
  const int32_t b = catalogue.channels[2].id;
  EXPECT_EQ(a, PlaylistChannelIdOf("http://127.0.0.1/x", "A"));
  EXPECT_EQ(b, PlaylistChannelIdOf("http://127.0.0.1/x", "B"));
  // The same entry twice: the second takes the next free id below.
  EXPECT_EQ(catalogue.channels[3].id, a - 1);
  // Headers go where the player looks them up, by id; removing the channels takes them along.
  EXPECT_EQ(catalogue.stream_headers.at(b).referrer, "B");
  EXPECT_EQ(catalogue.stream_headers.at(a - 1).referrer, "A");
  RemovePlaylistChannels(catalogue, 0, 0);
  EXPECT_EQ(catalogue.channels.size(), 1u);
  EXPECT_TRUE(catalogue.stream_headers.empty());
  for (const Channel& c : catalogue.channels) {
    EXPECT_EQ(IsPlaylistChannel(c), c.id < 0);
  }
}

TEST(PlaylistCommands, NamesShownHoldNoCredentials) {
  struct Case {
    const char* source;
    const char* name;
  };
  const Case cases[] = {
      {"https://me:secret@host.example:8080/lists/my.m3u?token=abc", "my.m3u"},
      {"http://me:secret@host.example/", "host.example"},
      {"HTTP://host.example/get.php?username=me&password=secret", "get.php"},
      {"/home/me/Channels/list.m3u8", "list.m3u8"},
      {"", "Playlist"},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaylistNameOf(c.source), c.name) << c.source;
}

TEST(PlaylistCommands, ThePlaylistListSurvivesItsOwnFormat) {
  const std::vector<UserPlaylist> playlists = {
      {"a.m3u", "/home/me/a.m3u", "1.m3u"},
      {"get.php (2)", "http://127.0.0.1/get.php?a=1\tb", "2.m3u"},
  };
  std::vector<UserPlaylist> expected = playlists;
  expected[1].source = "http://127.0.0.1/get.php?a=1 b";
  EXPECT_EQ(ParsePlaylistListText(PlaylistListText(playlists)), expected);
  // Lines that cannot be a playlist (a copy outside the folder, too few fields) are skipped.
  EXPECT_TRUE(ParsePlaylistListText("../x.m3u\ta\tb\r\nonly\tone\r\n").empty());
}

TEST(PlaylistCommands, TheChannelMenuSendsNothingOfAPlaylistChannel) {
  Channel channel;
  channel.id = -5;
  channel.from_playlist = true;
  channel.homepage = "http://127.0.0.1/";
  ChannelMenuClick click;
  click.on_row = true;
  click.selected = &channel;
  const ChannelMenuState s = PrepareChannelMenu({}, click);
  EXPECT_TRUE(s.watch);
  EXPECT_TRUE(s.add_to_favorites);
  EXPECT_FALSE(s.rate);
  EXPECT_FALSE(s.flag);
  EXPECT_FALSE(s.update);
  EXPECT_FALSE(s.remove);
  EXPECT_TRUE(s.remove_playlist);
}

}  // namespace
}  // namespace vistrel
