// The standings' news: what a page hears, how many pages listen, and a stop that lets every
// page go.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "class/result_feed.h"

namespace morbi::test {
namespace {

using classroom::EventSink;
using classroom::ResultFeed;

// A page listening: everything the feed sent it, in order.
struct Page : EventSink {
  std::string heard;
  void send(std::shared_ptr<const std::string> text) override { heard += *text; }
};

TEST(ResultFeed, APageHearsWhatCameAfterItsLastNewsAndTheNewestSixtyFourAtMost) {
  ResultFeed feed(16);
  for (int i = 1; i <= 3; ++i) feed.publish("r" + std::to_string(i));
  EXPECT_EQ(feed.after(1), (std::vector<std::string>{"r2", "r3"}));
  EXPECT_EQ(feed.last(), 3u);
  EXPECT_TRUE(feed.after(3).empty()) << "news heard twice";

  // A page far behind hears the newest 64: results 7 to 70 of 70.
  for (int i = 4; i <= 70; ++i) feed.publish("r" + std::to_string(i));
  const std::vector<std::string> news = feed.after(0);
  ASSERT_EQ(news.size(), 64u);
  EXPECT_EQ(news.front(), "r7");
  EXPECT_EQ(news.back(), "r70");
}

// A page that comes back after hearing news 1 is sent 2 and 3 at once, then each new one as it
// comes, every one once, numbered so it can say where it stopped the next time.
TEST(ResultFeed, APageThatComesBackHearsWhatItMissedThenEachNewResultOnce) {
  ResultFeed feed(16);
  for (int i = 1; i <= 3; ++i) feed.publish("r" + std::to_string(i));
  auto back = std::make_shared<Page>();
  auto fresh = std::make_shared<Page>();
  ASSERT_TRUE(feed.add_viewer(back, 1));
  ASSERT_TRUE(feed.add_viewer(fresh, feed.last()));
  feed.publish("r4");
  feed.heartbeat();
  EXPECT_EQ(back->heard, "id: 2\ndata: r2\n\nid: 3\ndata: r3\n\nid: 4\ndata: r4\n\n: still here\n\n");
  EXPECT_EQ(fresh->heard, "id: 4\ndata: r4\n\n: still here\n\n");
}

TEST(ResultFeed, NoMorePagesListenThanTheFeedServes) {
  ResultFeed feed(3);
  std::vector<std::shared_ptr<Page>> pages;
  for (int i = 0; i < 3; ++i) {
    pages.push_back(std::make_shared<Page>());
    EXPECT_TRUE(feed.add_viewer(pages.back(), 0));
  }
  auto fourth = std::make_shared<Page>();
  EXPECT_FALSE(feed.has_room());
  EXPECT_FALSE(feed.add_viewer(fourth, 0)) << "a fourth page listens where three are served";
  pages.erase(pages.begin());  // its connection ends
  EXPECT_EQ(feed.viewers(), 2u);
  EXPECT_TRUE(feed.add_viewer(fourth, 0)) << "a page gone leaves its place to the next";
  EXPECT_FALSE(feed.add_viewer(std::make_shared<Page>(), 0));
  feed.publish("r1");
  for (const auto& p : pages) EXPECT_EQ(p->heard, "id: 1\ndata: r1\n\n");
  EXPECT_EQ(fourth->heard, "id: 1\ndata: r1\n\n");
}

// A stopping server keeps no page, sends nothing more, and takes no new page.
TEST(ResultFeed, ClosingLetsEveryPageGo) {
  ResultFeed feed(16);
  std::vector<std::shared_ptr<Page>> pages;
  for (int i = 0; i < 4; ++i) {
    pages.push_back(std::make_shared<Page>());
    ASSERT_TRUE(feed.add_viewer(pages.back(), 0));
  }
  feed.close();
  EXPECT_TRUE(feed.closed());
  EXPECT_EQ(feed.viewers(), 0u);
  feed.publish("late");
  feed.heartbeat();
  for (const auto& p : pages) EXPECT_EQ(p->heard, "") << "news heard after the stop";
  EXPECT_FALSE(feed.add_viewer(std::make_shared<Page>(), 0));
}

}  // namespace
}  // namespace morbi::test
