// SPDX-License-Identifier: MIT
// The shape drawer as seen from the back-ends: quarter-pixel projection, lines, the winding
// test and the limits of its buffers.
#include "recording.h"

#include "graph3.h"

#include <gtest/gtest.h>

namespace {

class Shapes : public ::testing::Test {
protected:
    void SetUp() override {
        drawn.clear();
        setup_graphics2();
        screen_width = 320;
        screen_height = 200;
        setup_graphics3();
        pshift = 8;
        clockwise_test = 1;
    }
};

face make_face(uint16_t colour, const std::vector<int16_t>& v) {
    return face{0, colour, int16_t(v.size()), v.data()};
}

TEST_F(Shapes, APointIsProjectedInQuarterPixelsAndDrawnAtItsPixel) {
    const spoint3 points[] = {{100, 50, 1000}, {100, 50, 1000}};
    const int16_t line[] = {0, 1};
    const face f{0, 7, 2, line};
    const face* faces[] = {&f};
    far_shape3(shape{2, points, 1, faces});
    EXPECT_EQ(shape_points[0].x, 742);
    EXPECT_EQ(shape_points[0].y, 349);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(drawn[0].line);
    EXPECT_EQ(drawn[0].points[0], (POINT{185, 87}));  // perspect puts it at (185, 88)
    EXPECT_EQ(drawn[0].colour, 7);
}

TEST_F(Shapes, WindingTestKeepsClockwiseFaces) {
    const POINT P[] = {{0, 0}, {40, 0}, {40, 40}};
    const std::vector<int16_t> clockwise{0, 1, 2}, anticlockwise{0, 2, 1}, collinear{0, 1, 1};
    const face cw = make_face(3, clockwise), acw = make_face(4, anticlockwise), flat = make_face(5, collinear);
    const face* faces[] = {&cw, &acw, &flat};

    draw_shape_faces(3, faces, P);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].colour, 3);
    EXPECT_EQ(drawn[0].points, (std::vector<POINT>{{0, 0}, {10, 0}, {10, 10}}));

    drawn.clear();
    clockwise_test = 0;
    draw_shape_faces(3, faces, P);
    EXPECT_EQ(drawn.size(), 3u);
}

TEST_F(Shapes, LinesAreNeverCulledAndShiftsRoundDown) {
    const POINT P[] = {{-1, 5}, {5, -1}};
    const std::vector<int16_t> v{0, 1};
    const face line = make_face(2, v);
    const face* faces[] = {&line};
    for (int16_t test : {1, 0}) {
        drawn.clear();
        clockwise_test = test;
        draw_shape_faces(1, faces, P);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].points, (std::vector<POINT>{{-1, 1}, {1, -1}}));
    }
}

TEST_F(Shapes, EmptyAndDegenerateFacesDrawNothing) {
    const spoint3 points[] = {{0, 0, 1000}};
    const std::vector<int16_t> one{0};
    const face single = make_face(1, one);
    const face none{0, 1, 0, nullptr};
    const face negative{0, 1, -3, one.data()};
    const face* faces[] = {&single, &none, &negative};
    far_shape3(shape{1, points, 3, faces});
    far_shape3(shape{1, points, 0, faces});
    far_shape3(shape{1, points, -2, faces});
    EXPECT_TRUE(drawn.empty());
}

TEST_F(Shapes, FacesOutsideTheBuffersAreSkipped) {
    clockwise_test = 0;
    const spoint3 points[] = {{0, 0, 1000}, {10, 0, 1000}, {10, 10, 1000}};
    const std::vector<int16_t> beyond{0, 1, 3}, negative{0, -1, 2};
    std::vector<int16_t> seventeen(17);
    for (int16_t i = 0; i < 17; ++i) seventeen[size_t(i)] = int16_t(i % 3);
    const face a = make_face(1, beyond), b = make_face(1, negative), c = make_face(1, seventeen);
    const std::vector<int16_t> fine{0, 1, 2};
    const face ok = make_face(9, fine);
    const face* faces[] = {&a, &b, &c, &ok};
    far_shape3(shape{3, points, 4, faces});
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].colour, 9);
}

TEST_F(Shapes, MorePointsThanTheBufferHoldsAreNotProjected) {
    std::vector<spoint3> points(4000, spoint3{0, 0, 1000});
    const std::vector<int16_t> last{3071, 3072};  // the second lies beyond the projected points
    const face f = make_face(1, last);
    const face* faces[] = {&f};
    far_shape3(shape{4000, points.data(), 1, faces});
    EXPECT_TRUE(drawn.empty());
}

}  // namespace
