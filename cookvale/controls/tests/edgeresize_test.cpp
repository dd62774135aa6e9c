// SPDX-License-Identifier: MIT
// Resizing a frameless window by its edges: each edge and corner follows the pointer, the
// others stay, and no drag makes the window smaller than its minimum size.
#include "controls/edgeresize.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A 400 x 300 window at (100, 100), at least 200 x 150.
const QRect kStart(100, 100, 400, 300);
const QSize kLeast(200, 150);

struct ResizeCase {
    const char* name;
    Qt::Edges edges;
    QPoint moved;
    QRect expected;
};
void PrintTo(const ResizeCase& c, std::ostream* os) {
    *os << c.name;
}

class EdgeResize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(EdgeResize, MovesTheHeldEdgesOnlyAndKeepsTheMinimumSize) {
    const auto& c = GetParam();
    const QRect g = controls::resizedByEdges(kStart, c.edges, c.moved, kLeast);
    EXPECT_EQ(g, c.expected) << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
    EXPECT_GE(g.width(), kLeast.width());
    EXPECT_GE(g.height(), kLeast.height());
}

// The pointer moves on both axes in every case: an edge follows only its own axis.
INSTANTIATE_TEST_SUITE_P(
    Edges, EdgeResize,
    ::testing::Values(
        ResizeCase{"LeftOut", Qt::LeftEdge, {-30, 40}, {70, 100, 430, 300}},
        ResizeCase{"LeftInPastTheMinimum", Qt::LeftEdge, {300, 0}, {300, 100, 200, 300}},
        ResizeCase{"RightOut", Qt::RightEdge, {50, -40}, {100, 100, 450, 300}},
        ResizeCase{"RightInPastTheMinimum", Qt::RightEdge, {-300, 0}, {100, 100, 200, 300}},
        ResizeCase{"TopOut", Qt::TopEdge, {25, -20}, {100, 80, 400, 320}},
        ResizeCase{"TopInPastTheMinimum", Qt::TopEdge, {0, 200}, {100, 250, 400, 150}},
        ResizeCase{"BottomOut", Qt::BottomEdge, {-25, 40}, {100, 100, 400, 340}},
        ResizeCase{"BottomInPastTheMinimum", Qt::BottomEdge, {0, -200}, {100, 100, 400, 150}},
        ResizeCase{"TopLeftOut", Qt::TopEdge | Qt::LeftEdge, {-10, -20}, {90, 80, 410, 320}},
        ResizeCase{"TopRightOut", Qt::TopEdge | Qt::RightEdge, {10, -20}, {100, 80, 410, 320}},
        ResizeCase{"BottomLeftOut", Qt::BottomEdge | Qt::LeftEdge, {-10, 20}, {90, 100, 410, 320}},
        ResizeCase{
            "BottomRightOut", Qt::BottomEdge | Qt::RightEdge, {10, 20}, {100, 100, 410, 320}},
        ResizeCase{"TopLeftInPastTheMinimum",
                   Qt::TopEdge | Qt::LeftEdge,
                   {500, 500},
                   {300, 250, 200, 150}},
        ResizeCase{"BottomRightInPastTheMinimum",
                   Qt::BottomEdge | Qt::RightEdge,
                   {-500, -500},
                   {100, 100, 200, 150}},
        ResizeCase{"NoEdgeHeld", Qt::Edges(), {60, 70}, kStart}),
    [](const auto& p) { return std::string(p.param.name); });

// The pointer says what a press would do: a corner resizes diagonally, an edge across itself.
TEST(EdgeCursor, FollowsTheEdgesUnderThePointer) {
    const struct {
        Qt::Edges edges;
        Qt::CursorShape shape;
    } cases[] = {
        {Qt::LeftEdge, Qt::SizeHorCursor},
        {Qt::RightEdge, Qt::SizeHorCursor},
        {Qt::LeftEdge | Qt::RightEdge, Qt::SizeHorCursor}, // a window narrower than two grips
        {Qt::TopEdge, Qt::SizeVerCursor},
        {Qt::BottomEdge, Qt::SizeVerCursor},
        {Qt::TopEdge | Qt::LeftEdge, Qt::SizeFDiagCursor},
        {Qt::BottomEdge | Qt::RightEdge, Qt::SizeFDiagCursor},
        {Qt::TopEdge | Qt::RightEdge, Qt::SizeBDiagCursor},
        {Qt::BottomEdge | Qt::LeftEdge, Qt::SizeBDiagCursor},
    };
    for (const auto& c : cases)
        EXPECT_EQ(controls::edgeCursor(c.edges), c.shape) << c.edges.toInt();
}

// A resize starts at the press and measures the pointer from there.
TEST(EdgeResizeState, MeasuresThePointerFromThePress) {
    controls::EdgeResize r;
    EXPECT_FALSE(r);
    r.begin(Qt::RightEdge | Qt::BottomEdge, {600, 500}, kStart);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.to({620, 530}, kLeast), QRect(100, 100, 420, 330));
    r.end();
    EXPECT_FALSE(r);
}

} // namespace
