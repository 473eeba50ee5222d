// The standings' news: what a page hears, how many pages listen, and a stop that lets every
// waiting page go.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "class/result_feed.h"

namespace morbi::test {
namespace {

using classroom::ResultFeed;

TEST(ResultFeed, APageHearsWhatCameAfterItsLastNewsAndTheNewestSixtyFourAtMost) {
  ResultFeed feed(16);
  for (int i = 1; i <= 3; ++i) feed.publish("r" + std::to_string(i));
  std::uint64_t seen = 1;
  EXPECT_EQ(feed.after(seen, std::chrono::seconds(0)), (std::vector<std::string>{"r2", "r3"}));
  EXPECT_EQ(seen, 3u);
  EXPECT_TRUE(feed.after(seen, std::chrono::seconds(0)).empty()) << "news heard twice";

  // A page far behind hears the newest 64: results 7 to 70 of 70.
  for (int i = 4; i <= 70; ++i) feed.publish("r" + std::to_string(i));
  std::uint64_t behind = 0;
  const std::vector<std::string> news = feed.after(behind, std::chrono::seconds(0));
  ASSERT_EQ(news.size(), 64u);
  EXPECT_EQ(news.front(), "r7");
  EXPECT_EQ(news.back(), "r70");
  EXPECT_EQ(behind, 70u);
}

TEST(ResultFeed, NoMorePagesListenThanTheFeedServes) {
  ResultFeed feed(3);
  EXPECT_TRUE(feed.add_viewer());
  EXPECT_TRUE(feed.add_viewer());
  EXPECT_TRUE(feed.add_viewer());
  EXPECT_FALSE(feed.add_viewer()) << "a fourth page listens where three are served";
  feed.remove_viewer();
  EXPECT_TRUE(feed.add_viewer()) << "a page gone leaves its place to the next";
  EXPECT_FALSE(feed.add_viewer());
}

// A stopping server lets every page go at once, not after the page's long wait for news; a wait
// begun after the stop ends at once too, with nothing heard.
TEST(ResultFeed, ClosingLetsEveryWaitingPageGo) {
  ResultFeed feed(16);
  std::vector<std::future<std::vector<std::string>>> pages;
  for (int i = 0; i < 4; ++i)
    pages.push_back(std::async(std::launch::async, [&feed] {
      std::uint64_t seen = 0;
      return feed.after(seen, std::chrono::hours(1));
    }));
  feed.close();
  for (auto& page : pages) {
    ASSERT_EQ(page.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "a page still waits after the stop";
    EXPECT_TRUE(page.get().empty());
  }
  EXPECT_TRUE(feed.closed());
  feed.publish("late");
  std::uint64_t seen = 0;
  EXPECT_TRUE(feed.after(seen, std::chrono::hours(1)).empty()) << "news heard after the stop";
}

}  // namespace
}  // namespace morbi::test
