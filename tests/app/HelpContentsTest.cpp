/*
 * Checks how help contents are read, both the shipped contents file and hand-written text. The
 * first test compares three sets of page names: the topics that ReadHelpContents lists, the file
 * entries in the help project, and the .html files on disk. ParseHelpContents is then fed contents
 * text with nested lists, mixed letter case, several quoting styles, passed-over objects and a
 * cut-off ending, and each result is compared with the expected topic tree. The last test requires
 * ReadHelpContents to throw std::runtime_error for a missing or an empty file, with the path in
 * the message.
 */
#include "app/HelpContents.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

using namespace quorvia;

namespace {

// Fills the three fields of THelpTopic in order: name, local target, children. The cases compare
// whole trees with THelpTopic's equality, so a child list that is left out must be empty to match.
THelpTopic Topic(std::string name, std::string local, std::vector<THelpTopic> children = {}) {
    return {std::move(name), std::move(local), std::move(children)};
}

} // namespace

// A page written for a new feature but left out of the contents or the compiled file is a
// topic no one finds.
TEST(HelpContents, TheShippedContentsListNamesEveryPageThatExistsAndNoOther) {
    const std::string folder = std::string(QUORVIA_TEST_HELP_SOURCES);
    const std::vector<THelpTopic> topics = ReadHelpContents(folder + "/toc.hhc");
    ASSERT_FALSE(topics.empty());
    EXPECT_EQ(topics[0], Topic("Welcome to Quorvia", "index.html"));
    std::set<std::string> listed;
    for (const THelpTopic& topic : topics) {
        // The shipped contents are flat, so only top-level Local names are collected. A nested
        // topic would fail here instead of being missed by the set comparison.
        EXPECT_TRUE(topic.Children.empty()) << topic.Name;
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + topic.Local)) << topic.Local;
        listed.insert(topic.Local);
    }
    std::ifstream project(folder + "/quorvia.hhp");
    std::set<std::string> compiled; // the lines of its [FILES] section
    // A project line counts as a compiled file only when it ends in ".html" and holds no '='. A
    // line such as "Default topic=index.html" ends the same way, but its '=' keeps it out.
    for (std::string line; std::getline(project, line);)
        if (line.ends_with(".html") && line.find('=') == std::string::npos)
            compiled.insert(line);
    std::set<std::string> pages;
    for (const auto& page : std::filesystem::directory_iterator(folder))
        if (page.path().extension() == ".html")
            pages.insert(page.path().filename().string());
    // Sets ignore order and duplicates. A page missing from the list or the project fails here,
    // and so does a listed name with no file behind it.
    EXPECT_EQ(listed, pages);
    EXPECT_EQ(compiled, pages);
}

TEST(HelpContents, ReadsNestedListsInAnyLetterCaseAndQuoting) {
    const struct {
        const char* name;
        const char* text;
        std::vector<THelpTopic> expected;
    } cases[] = {
        {"nested list opens the children of the item before it",
         R"(<UL><LI><OBJECT type="text/sitemap"><PARAM name="Name" value="Start">
              <PARAM name="Local" value="start.html"></OBJECT>
              <UL><LI><object type="text/sitemap"><param name="Name" value="Deeper">
                  <param name="Local" value="deep.html#part"></object></UL>
            <LI><object type="text/sitemap"><param name="Name" value="Next"></object></UL>)",
         {Topic("Start", "start.html", {Topic("Deeper", "deep.html#part")}), Topic("Next", "")}},
        {"single quotes, bare values, entities",
         R"(<ul><li><object type='text/sitemap'><param name='Name' value='Sites &amp; keywords'>
              <param NAME=Local VALUE=sites.html></object></ul>)",
         {Topic("Sites & keywords", "sites.html")}},
        {"objects of other types and commented-out items are passed over",
         R"(<object type="text/site properties"><param name="Name" value="Props"></object>
            <!-- <li><object type="text/sitemap"><param name="Name" value="Old"></object> -->
            <ul><li><object type="text/sitemap"><param name="Name" value="Kept"></object></ul>)",
         {Topic("Kept", "")}},
        {"a file cut short keeps what came before",
         R"(<ul><li><object type="text/sitemap">
              <param name="Name" value="Whole"></object><li><object type="text/sitemap"><param)",
         {Topic("Whole", "")}},
    };
    // The case name goes into the failure message, so a mismatch shows which input form broke.
    for (const auto& c : cases)
        EXPECT_EQ(ParseHelpContents(c.text), c.expected) << c.name;
}

TEST(HelpContents, AMissingOrEmptyFileRaisesNamingIt) {
    QTemporaryDir dir;
    const std::string empty = dir.filePath(QStringLiteral("toc.hhc")).toStdString();
    // The temporary stream writes and closes at the end of the statement, so the file is complete
    // before it is read. It holds a page with no topics, which must be refused just like a missing
    // file.
    std::ofstream(empty) << "<html><body></body></html>";
    for (const std::string& path :
         {dir.filePath(QStringLiteral("none.hhc")).toStdString(), empty}) {
        try {
            ReadHelpContents(path);
            // This line is reached only when nothing was thrown, so each path must raise.
            ADD_FAILURE() << path << " was read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}
