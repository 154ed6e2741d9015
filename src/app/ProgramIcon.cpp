/*
 * One table of shapes drives two outputs. ProgramIconSvg writes it as SVG text on a 256 by 256
 * view box, and ProgramIconImage paints the same shapes with QPainter at any size, so both icons
 * match. ProgramIcon bundles the painted image at seven sizes. Shapes are drawn in table order,
 * each over the ones before.
 */
#include "app/ProgramIcon.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>

#include <cstdio>
#include <vector>

namespace quorvia {

namespace {

constexpr double Canvas = 256; // the shapes' coordinates

struct Shape {
    enum Kind { RoundRect, Circle, Line } kind;
    double x1, y1, x2, y2; // RoundRect: corners; Circle: centre and radius in x2; Line: ends
    double radiusOrWidth;  // RoundRect: corner radius; Line: stroke width; Circle: ring width
    const char* fill;      // "none" for no fill
    const char* stroke;    // "none" for no stroke
};

// The tile comes first and the lens last; the lens's half-transparent fill lets the page lines
// under it show through.
const std::vector<Shape> Shapes = {
    {Shape::RoundRect, 8, 8, 248, 248, 44, "#14466e", "none"},   // tile
    {Shape::RoundRect, 44, 30, 172, 206, 10, "#f5f7fa", "none"}, // result page
    {Shape::Line, 64, 64, 150, 64, 12, "none", "#aab4c3"},       // result lines
    {Shape::Line, 64, 96, 136, 96, 12, "none", "#aab4c3"},
    {Shape::Line, 64, 128, 150, 128, 12, "none", "#e68c1e"}, // the site's line
    {Shape::Line, 64, 160, 120, 160, 12, "none", "#aab4c3"},
    {Shape::Line, 188, 188, 230, 230, 26, "none", "#e68c1e"},     // handle
    {Shape::Circle, 152, 152, 52, 0, 16, "#e1f0ff80", "#ffffff"}, // lens
};

// fill="#rrggbb", with fill-opacity for a "#rrggbbaa" colour (older SVG readers know no alpha).
std::string FillOf(const char* fill) {
    // Only the 9-character "#rrggbbaa" form is split; anything else, "none" included, passes
    // through as written.
    const std::string colour(fill);
    if (colour.size() != 9)
        return "fill=\"" + colour + "\"";
    char opacity[16];
    // The alpha pair becomes an opacity fraction: the lens's "80" is 128, and 128 / 255 prints as
    // 0.502 with %.3g.
    std::snprintf(opacity, sizeof opacity, "%.3g",
                  std::stoi(colour.substr(7), nullptr, 16) / 255.0);
    return "fill=\"" + colour.substr(0, 7) + "\" fill-opacity=\"" + opacity + "\"";
}

std::string SvgOf(const Shape& s) {
    char text[256];
    switch (s.kind) {
    case Shape::RoundRect:
        // SVG rects take a width and height, so the stored corners are turned into them (8 and 248
        // give 240). A RoundRect's stroke is never written.
        std::snprintf(text, sizeof text,
                      R"(<rect x="%g" y="%g" width="%g" height="%g" rx="%g" %s/>)", s.x1, s.y1,
                      s.x2 - s.x1, s.y2 - s.y1, s.radiusOrWidth, FillOf(s.fill).c_str());
        break;
    case Shape::Circle:
        std::snprintf(text, sizeof text,
                      R"(<circle cx="%g" cy="%g" r="%g" %s stroke="%s" stroke-width="%g"/>)", s.x1,
                      s.y1, s.x2, FillOf(s.fill).c_str(), s.stroke, s.radiusOrWidth);
        break;
    case Shape::Line:
        std::snprintf(
            text, sizeof text,
            R"(<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="%g" stroke-linecap="round"/>)",
            s.x1, s.y1, s.x2, s.y2, s.stroke, s.radiusOrWidth);
        break;
    }
    return text;
}

// "#rrggbb" or "#rrggbbaa"
QColor ColourOf(const char* text) {
    // text + 1 skips the '#'. The first six digits give the colour, and an 8-digit form adds its
    // last pair as alpha.
    const QString hex = QString::fromLatin1(text + 1);
    QColor colour(QStringLiteral("#") + hex.left(6));
    if (hex.size() == 8)
        colour.setAlpha(hex.mid(6, 2).toInt(nullptr, 16));
    return colour;
}

void Paint(QPainter& p, const Shape& s) {
    const bool filled = std::string(s.fill) != "none";
    const bool stroked = std::string(s.stroke) != "none";
    p.setBrush(filled ? QBrush(ColourOf(s.fill)) : QBrush(Qt::NoBrush));
    switch (s.kind) {
    case Shape::RoundRect:
        // Rounded rects are fill-only here too, matching the SVG, whatever their stroke field
        // says.
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(s.x1, s.y1, s.x2 - s.x1, s.y2 - s.y1), s.radiusOrWidth,
                          s.radiusOrWidth);
        break;
    case Shape::Circle:
        p.setPen(stroked ? QPen(ColourOf(s.stroke), s.radiusOrWidth) : QPen(Qt::NoPen));
        p.drawEllipse(QPointF(s.x1, s.y1), s.x2, s.x2);
        break;
    case Shape::Line:
        p.setPen(QPen(ColourOf(s.stroke), s.radiusOrWidth, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s.x1, s.y1), QPointF(s.x2, s.y2));
        break;
    }
}

} // namespace

std::string ProgramIconSvg() {
    std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">)"
        "\n";
    for (const Shape& s : Shapes)
        svg += "  " + SvgOf(s) + "\n";
    return svg + "</svg>\n";
}

QImage ProgramIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A transparent start leaves the margin and the tile's rounded corners see-through.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 32 the scale is 0.125, so the tile's corner radius of 44 becomes 5.5 and the lens
    // ring of 16 becomes 2.
    p.scale(size / Canvas, size / Canvas);
    for (const Shape& s : Shapes)
        Paint(p, s);
    p.end();
    return image;
}

QIcon ProgramIcon() {
    QIcon icon;
    // Each size is painted at that size rather than shrunk from 256, and QIcon picks among them by
    // the size asked for.
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(ProgramIconImage(size)));
    return icon;
}

} // namespace quorvia
