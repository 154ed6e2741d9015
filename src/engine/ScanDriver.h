#pragma once
// The scan around the pairs: the ticked engines and the site's keywords, sorted and freed of
// case-blind repeats, each engine asked for each keyword to the chosen depth. Each engine is a
// lane of its keywords in order (LaneScheduler): while one engine waits out its pause between
// requests, the others go on; without pauses the engines run one after another. The gauge
// shows the share of results met. The window state around a scan (controls, scan button,
// animation) belongs to the main window.

#include "engine/ResultPageWalk.h"
#include "store/Table.h"

#include <functional>
#include <string>
#include <vector>

namespace quorvia {

// The names sorted without regard to letter case in the user's collation; a name equal to an
// earlier one without regard to letter case (Unicode case folding) is dropped.
std::vector<std::string> SortedCaseBlindUnique(const std::vector<std::string>& names);

// 200, 150, 100, 50, 40, 30 or 20 for the first chosen of those buttons, tested from 200
// down; 10 otherwise. chosen lists the buttons "10" ... "200" left to right.
int ScanDepth(const std::vector<bool>& chosen);

// Engine list, keyword list and depth from the window and the keyword record, then RunScan.
// The scan starts afresh with the proxy list and draws its user agent (ProxyRotation); its
// notices go to the window's LogNote. StopRequested is set when it ends, however it ends.
void StartScan(TScanContext& scan);

// "Check all sites": one scan over the sites in turn, each made current by selectSite (the
// window's site selector, the tool's table) and scanned as StartScan scans the current site.
// A site without keywords is passed over with a note; a stop ends it before the next site.
void ScanSites(TScanContext& scan, const std::vector<std::string>& sites,
               const std::function<void(const std::string&)>& selectSite);

// Every pair not skipped because StopRequested is set. A pair's failure is the walk's to log;
// an error that escapes a walk ends the scan: the pairs in progress in other lanes end as a
// stop ends them (StopRequested is set), and the error is thrown again.
void RunScan(TScanContext& scan, const std::vector<std::string>& engines,
             const std::vector<std::string>& keywords, int depth);

} // namespace quorvia
