#pragma once
// The program's icon, drawn from one list of shapes: a result page under a magnifying glass on a
// blue tile. The same list gives the scalable SVG and the painted sizes, so the files the desktop
// shows and the running program's own windows never drift apart.

#include <QIcon>
#include <QImage>

#include <string>

namespace quorvia {

// The icon as an SVG document, 256 units square.
std::string ProgramIconSvg();

// The icon painted into a square of size pixels, transparent around the tile.
QImage ProgramIconImage(int size);

// The icon in the sizes window systems ask for, for the program's windows.
QIcon ProgramIcon();

} // namespace quorvia
