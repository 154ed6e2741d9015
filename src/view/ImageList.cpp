// Each picture is painted with antialiasing off so that its colours stay pure at 12 x 12.
#include "view/ImageList.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <functional>

namespace quorvia {

namespace {

// Fixed colours shared by both ink sets; only TInk's red and blue change with the base.
const QColor kDarkBlue(0, 40, 140);
const QColor kGold(230, 180, 20);
const QColor kGreen(40, 150, 60);
const QColor kGrey(90, 90, 90);

// Each picture starts as a transparent kImageSize square at the screen's scale, and draw paints on
// it in 12 x 12 units.
QImage Paint(const std::function<void(QPainter&)>& draw) {
    QImage image = ScreenImage(QSize(kImageSize, kImageSize));
    QPainter painter(&image);
    draw(painter);
    return image;
}

// Filled triangle with its base on the box's top edge and its point at the bottom middle. Pen and
// brush share one colour so no separate outline shows.
void TriangleDown(QPainter& p, QRect box, const QColor& colour) {
    p.setPen(colour);
    p.setBrush(colour);
    p.drawPolygon(
        QPolygon({box.topLeft(), box.topRight(), QPoint(box.center().x(), box.bottom())}));
}

// The mirror of TriangleDown, with its base on the bottom edge and its point at the top middle.
void TriangleUp(QPainter& p, QRect box, const QColor& colour) {
    p.setPen(colour);
    p.setBrush(colour);
    p.drawPolygon(
        QPolygon({box.bottomLeft(), box.bottomRight(), QPoint(box.center().x(), box.top())}));
}

// A filled circle with a narrower meridian ellipse, an equator line and two green dots. The
// meridian is inset by a quarter of the width on each side, 2 pixels for an 11-wide box.
void Globe(QPainter& p, QRect box) {
    p.setPen(kDarkBlue);
    p.setBrush(QColor(90, 170, 240));
    p.drawEllipse(box);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box.adjusted(box.width() / 4, 0, -box.width() / 4, 0));
    p.drawLine(box.left(), box.center().y(), box.right(), box.center().y());
    p.setPen(kGreen);
    p.drawPoint(box.left() + 2, box.top() + 3);
    p.drawPoint(box.right() - 2, box.bottom() - 3);
}

// A lens of side lens at lensTopLeft with a 2-pixel-wide handle from its lower right. For lens 7
// at (0, 0), the handle runs from (6, 6) to (9, 9).
void Magnifier(QPainter& p, QPoint lensTopLeft, int lens, const QColor& colour) {
    p.setPen(QPen(colour, 1));
    p.setBrush(QColor(220, 240, 255));
    p.drawEllipse(QRect(lensTopLeft, QSize(lens, lens)));
    p.setPen(QPen(colour, 2));
    const QPoint handle = lensTopLeft + QPoint(lens, lens);
    p.drawLine(handle - QPoint(1, 1), handle + QPoint(2, 2));
}

// The two colours that tell a rise from a fall, and mark the columns; lighter on a dark base.
struct TInk {
    QColor red;
    QColor blue;
};

// The list order is the index order of the picture table in ImageList.h, and kPictureFall,
// kPictureRise and kPictureFirstTitle point into it, so a new picture belongs at the end.
QList<QImage> Pictures(const TInk& ink) {
    QList<QImage> list;
    // Pictures 0 and 1 share a 10 x 6 box and differ only in direction and ink.
    list << Paint([&](QPainter& p) { TriangleDown(p, QRect(1, 3, 10, 6), ink.red); });
    list << Paint([&](QPainter& p) { TriangleUp(p, QRect(1, 3, 10, 6), ink.blue); });
    list << Paint([&](QPainter& p) { Magnifier(p, QPoint(0, 0), 7, ink.blue); });
    list << Paint([&](QPainter& p) { Globe(p, QRect(0, 0, 11, 11)); });
    // A sheet of paper with a folded corner and three text lines at y 5, 7 and 9.
    list << Paint([&](QPainter& p) {
        p.setPen(kGrey);
        p.setBrush(Qt::white);
        p.drawPolygon(
            QPolygon({QPoint(2, 0), QPoint(7, 0), QPoint(10, 3), QPoint(10, 11), QPoint(2, 11)}));
        p.drawPolyline(QPolygon({QPoint(7, 0), QPoint(7, 3), QPoint(10, 3)}));
        for (int y = 5; y <= 9; y += 2)
            p.drawLine(4, y, 8, y);
    });
    // A grey pole with a triangular flag in the ink's red.
    list << Paint([&](QPainter& p) {
        p.setPen(kGrey);
        p.drawLine(2, 0, 2, 11);
        p.setPen(ink.red);
        p.setBrush(ink.red);
        p.drawPolygon(QPolygon({QPoint(3, 1), QPoint(10, 3), QPoint(3, 6)}));
    });
    list << Paint([&](QPainter& p) {
        TriangleUp(p, QRect(2, 0, 8, 5), ink.blue);
        TriangleDown(p, QRect(2, 7, 8, 5), ink.red);
    });
    list << Paint([&](QPainter& p) {
        p.setPen(QColor(150, 110, 0));
        p.setBrush(kGold);
        // Angles are in sixteenths of a degree. A chord starting at 180 degrees and spanning 180
        // draws the lower half of an ellipse whose top lies above the picture, giving the cup's
        // bowl. The two arcs are its handles and the two rectangles its stem and foot.
        p.drawChord(QRect(2, -5, 8, 12), 180 * 16, 180 * 16);
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRect(0, 1, 4, 4), 90 * 16, 180 * 16);
        p.drawArc(QRect(8, 1, 4, 4), 270 * 16, 180 * 16);
        p.setBrush(kGold);
        p.drawRect(5, 7, 2, 2);
        p.drawRect(3, 9, 6, 2);
    });
    // A smaller globe with a 4-pixel grey lens over its lower right.
    list << Paint([&](QPainter& p) {
        Globe(p, QRect(0, 0, 9, 9));
        Magnifier(p, QPoint(5, 5), 4, kGrey);
    });
    // Two grey lenses joined by a bar, each with a rectangle above it.
    list << Paint([&](QPainter& p) {
        p.setPen(Qt::black);
        p.setBrush(kGrey);
        p.drawEllipse(QRect(0, 5, 5, 5));
        p.drawEllipse(QRect(7, 5, 5, 5));
        p.drawRect(1, 1, 3, 4);
        p.drawRect(8, 1, 3, 4);
        p.drawLine(4, 4, 8, 4);
    });
    // The same magnifier as picture 2, in the ink's red.
    list << Paint([&](QPainter& p) { Magnifier(p, QPoint(0, 0), 7, ink.red); });
    return list;
}

} // namespace

QImage ScreenImage(QSize size) {
    // Without a QGuiApplication the ratio is 1. At ratio 2, a 12 x 12 size gives a 24 x 24 image.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1;
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

const QList<QImage>& ImageList(bool onDarkBase) {
    // Each set is painted once, on the first call, and the returned references stay valid for the
    // program's run. The scale used is the one in force at that first call.
    static const QList<QImage> light = Pictures({QColor(210, 0, 0), QColor(0, 70, 220)});
    static const QList<QImage> dark = Pictures({QColor(255, 105, 105), QColor(110, 165, 255)});
    return onDarkBase ? dark : light;
}

} // namespace quorvia
