// SPDX-License-Identifier: MIT
// The matrix stack and rotations: initial slots, push and pop within the ten slots whatever
// the calls, translation and scaling with their wrap and shifts, the three rotations, the
// vector operations and setup_trans.
#include "graph3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Taken before any test runs: the stack as the program starts.
const bool slots_start_zero = [] {
    static const transform none = {};
    for (const transform& t : matrix_stack)
        if (std::memcmp(&t, &none, sizeof t) != 0) return false;
    return true;
}();
const transform* const matrix_at_start = matrix;
const int16_t depth_at_start = matrix_depth;

using Rows = std::array<int16_t, 9>;

Rows rows() {
    Rows r;
    std::copy(std::begin(matrix->m), std::end(matrix->m), r.begin());
    return r;
}

void set_rows(const Rows& r) { std::copy(r.begin(), r.end(), matrix->m); }

bool same(const transform& a, const transform& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class MatrixTest : public ::testing::Test {
protected:
    void SetUp() override {
        matrix_depth = 0;
        reset_matrix();
    }
};

TEST(MatrixStart, AllSlotsHoldZerosAndTheBaseIsCurrent) {
    EXPECT_TRUE(slots_start_zero);
    EXPECT_EQ(matrix_at_start, &matrix_stack[0]);
    EXPECT_EQ(depth_at_start, 0);
}

TEST_F(MatrixTest, ResetLoadsTheIdentityIntoTheBase) {
    matrix_stack[0].t[1] = 55;
    matrix = &matrix_stack[3];
    reset_matrix();
    EXPECT_EQ(matrix, &matrix_stack[0]);
    EXPECT_TRUE(same(matrix_stack[0], identity_matrix));
    EXPECT_EQ(rows(), (Rows{1024, 0, 0, 0, 1024, 0, 0, 0, 1024}));
}

TEST_F(MatrixTest, PushCopiesAndPopRestoresExactly) {
    rotx(0x1234);
    translate(5, -6, 7);
    transform before = *matrix;
    push_matrix();
    EXPECT_EQ(matrix_depth, 1);
    EXPECT_EQ(matrix, &matrix_stack[1]);
    EXPECT_TRUE(same(*matrix, before));
    roty(0x4321);
    scale_matrix(4);
    translate(100, 200, 300);
    pop_matrix();
    EXPECT_EQ(matrix_depth, 0);
    EXPECT_EQ(matrix, &matrix_stack[0]);
    EXPECT_TRUE(same(*matrix, before));
}

TEST_F(MatrixTest, NinePushesFitAndFurtherOnesLeaveTheTopAsItWas) {
    for (int16_t i = 1; i <= 9; ++i) {
        push_matrix();
        translate(i, 0, 0);
        ASSERT_EQ(matrix_depth, i);
        ASSERT_EQ(matrix, &matrix_stack[i]);
    }
    transform top = matrix_stack[9];
    transform below = matrix_stack[8];
    for (int i = 0; i < 25; ++i) {
        push_matrix();  // reported and refused
        ASSERT_EQ(matrix_depth, 9);
        ASSERT_EQ(matrix, &matrix_stack[9]);
    }
    EXPECT_TRUE(same(matrix_stack[9], top));
    EXPECT_TRUE(same(matrix_stack[8], below));
    // Each level holds the sum of the translations pushed so far, 1024 per unit.
    for (int16_t i = 9; i >= 1; --i) {
        ASSERT_EQ(matrix->t[0], 1024 * i * (i + 1) / 2) << i;
        pop_matrix();
    }
    EXPECT_EQ(matrix_depth, 0);
    EXPECT_TRUE(same(*matrix, identity_matrix));
}

TEST_F(MatrixTest, PopsBelowTheBaseKeepTheBaseCurrent) {
    for (int i = 0; i < 30; ++i) {
        pop_matrix();  // reported and refused
        ASSERT_EQ(matrix_depth, 0);
        ASSERT_EQ(matrix, &matrix_stack[0]);
    }
    EXPECT_TRUE(same(*matrix, identity_matrix));
    push_matrix();
    EXPECT_EQ(matrix_depth, 1);
    EXPECT_EQ(matrix, &matrix_stack[1]);
}

TEST_F(MatrixTest, MixedRunsBeyondBothEndsStayInsideTheSlots) {
    // A fixed pseudo-random walk of pushes and pops that crosses both limits many times.
    uint32_t seed = 12345;
    int16_t expected = 0;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1103515245u + 12345u;
        if (seed >> 31) {
            push_matrix();
            if (expected < 9) ++expected;
        } else {
            pop_matrix();
            if (expected > 0) --expected;
        }
        ASSERT_EQ(matrix_depth, expected);
        ASSERT_EQ(matrix, &matrix_stack[expected]);
    }
}

TEST_F(MatrixTest, ResetWithSomethingPushedLeavesPushAndPopInside) {
    push_matrix();
    push_matrix();
    reset_matrix();  // depth stays 2 while slot 0 is current
    EXPECT_EQ(matrix_depth, 2);
    push_matrix();
    EXPECT_EQ(matrix, &matrix_stack[3]);
    EXPECT_TRUE(same(matrix_stack[3], matrix_stack[2]));

    push_matrix();
    reset_matrix();
    pop_matrix();  // slot 3 becomes current, not the one below slot 0
    EXPECT_EQ(matrix_depth, 3);
    EXPECT_EQ(matrix, &matrix_stack[3]);
}

TEST_F(MatrixTest, TranslateAddsTheRotatedOffsetWithoutShift) {
    matrix->t[0] = 10;
    translate(1, 2, 3);
    EXPECT_EQ(matrix->t[0], 10 + 1024);
    EXPECT_EQ(matrix->t[1], 2048);
    EXPECT_EQ(matrix->t[2], 3072);

    reset_matrix();
    rotz(0x4000);  // object x maps to eye y
    translate(1, 0, 0);
    EXPECT_EQ(matrix->t[0], 0);
    EXPECT_EQ(matrix->t[1], 1024);
    EXPECT_EQ(matrix->t[2], 0);
}

TEST_F(MatrixTest, TranslateMapsEachPointWhereItsShiftedPointWent) {
    rotx(0x0E00);
    roty(0x7100);
    rotz(0xC123);
    translate(-40, 9, 300);
    const point3 d = {17, -23, 5};
    const point3 v[] = {{0, 0, 0}, {100, -200, 300}, {-5000, 7, 12}};
    point3 before[3];
    for (int i = 0; i < 3; ++i) trans_point({v[i].x + d.x, v[i].y + d.y, v[i].z + d.z}, before[i]);
    translate(d.x, d.y, d.z);
    for (int i = 0; i < 3; ++i) {
        point3 after;
        trans_point(v[i], after);
        EXPECT_EQ(after.x, before[i].x);
        EXPECT_EQ(after.y, before[i].y);
        EXPECT_EQ(after.z, before[i].z);
    }
}

TEST_F(MatrixTest, TranslateWrapsIn32Bits) {
    matrix->t[0] = INT32_MAX;
    matrix->m[0] = 32767;
    translate(INT32_MAX, 0, 0);
    // INT32_MAX + INT32_MAX * 32767 modulo 2^32
    EXPECT_EQ(matrix->t[0], int32_t(uint32_t(INT32_MAX) + uint32_t(INT32_MAX) * 32767u));
}

struct ScaleCase { int32_t t; int16_t n; int32_t result; };

TEST_F(MatrixTest, ScaleShiftsTheTranslationOnly) {
    const ScaleCase cases[] = {
        {5, 3, 40},          {-5, 3, -40},        {-9, -3, -2},  // toward minus infinity
        {9, -3, 1},          {7, 0, 7},           {3, 33, 6},    // counts modulo 32
        {-64, -33, -32},     {77, 32, 77},        {0x40000000, 1, INT32_MIN},
        {INT32_MIN, -31, -1}, {1, -32768, 1},
    };
    for (const ScaleCase& c : cases) {
        reset_matrix();
        rotx(0x0800);
        Rows r = rows();
        matrix->t[0] = c.t;
        matrix->t[1] = c.t;
        matrix->t[2] = c.t;
        scale_matrix(c.n);
        EXPECT_EQ(matrix->t[0], c.result) << c.t << " by " << c.n;
        EXPECT_EQ(matrix->t[1], c.result);
        EXPECT_EQ(matrix->t[2], c.result);
        EXPECT_EQ(rows(), r);
    }
}

TEST_F(MatrixTest, RotationByZeroOrBelowOneTableStepChangesNothing) {
    const Rows odd = {-32768, 32767, 1, -1, 1000, -1000, 3, 0, 511};
    for (uint16_t a = 0; a < 16; ++a) {
        for (void (*rot)(uint16_t) : {rotx, roty, rotz}) {
            set_rows(odd);
            matrix->t[2] = 99;
            rot(a);
            ASSERT_EQ(rows(), odd) << a;
            ASSERT_EQ(matrix->t[2], 99);
        }
    }
}

struct RotCase { void (*rot)(uint16_t); uint16_t a; Rows start, result; const char* what; };

TEST_F(MatrixTest, RotationsChangeTheirTwoRowsFromTheOldValues) {
    const Rows id = {1024, 0, 0, 0, 1024, 0, 0, 0, 1024};
    const Rows full = {1, 2, 3, 32767, 32767, 32767, 32767, 32767, 32767};
    const RotCase cases[] = {
        {rotx, 0x4000, id, {1024, 0, 0, 0, 0, 1024, 0, -1024, 0}, "rotx quarter"},
        {roty, 0x4000, id, {0, 0, -1024, 0, 1024, 0, 1024, 0, 0}, "roty quarter"},
        {rotz, 0x4000, id, {0, 1024, 0, -1024, 0, 0, 0, 0, 1024}, "rotz quarter"},
        // Eighth turns: the second row must be formed from the old first one.
        {rotx, 0x2000, id, {1024, 0, 0, 0, 724, 724, 0, -724, 724}, "rotx eighth"},
        {roty, 0x2000, id, {724, 0, -724, 0, 1024, 0, 724, 0, 724}, "roty eighth"},
        {rotz, 0x2000, id, {724, 724, 0, -724, 724, 0, 0, 0, 1024}, "rotz eighth"},
        // sin 0xFFFF = sctab[4095] = -2, cos 0xFFFF = sctab[5119] = 1024
        {rotz, 0xFFFF, id, {1024, -2, 0, 2, 1024, 0, 0, 0, 1024}, "rotz last step"},
        // (724 * 32767 * 2) >> 10 = 46334 keeps its low 16 bits
        {rotx, 0x2000, full, {1, 2, 3, -19202, -19202, -19202, 0, 0, 0}, "rotx 16-bit wrap"},
        // arithmetic shift: (724 * 1 - 724 * 3) >> 10 = -1448 >> 10 = -2
        {rotz, 0x2000, {3, 0, 0, 1, 0, 0, 0, 0, 0}, {2, 0, 0, -2, 0, 0, 0, 0, 0}, "rotz floor"},
    };
    for (const RotCase& c : cases) {
        set_rows(c.start);
        matrix->t[0] = -7;
        c.rot(c.a);
        EXPECT_EQ(rows(), c.result) << c.what;
        EXPECT_EQ(matrix->t[0], -7) << c.what;
    }
}

TEST_F(MatrixTest, AnglesDifferingInTheLowFourBitsTurnAlike) {
    for (void (*rot)(uint16_t) : {rotx, roty, rotz}) {
        reset_matrix();
        rot(0x1230);
        Rows a = rows();
        reset_matrix();
        rot(0x123F);
        EXPECT_EQ(rows(), a);
        EXPECT_NE(a, (Rows{1024, 0, 0, 0, 1024, 0, 0, 0, 1024}));
    }
}

TEST_F(MatrixTest, RotationsTurnObjectPointsInTheirSense) {
    // rotx turns y toward z, roty z toward x, rotz x toward y.
    struct { void (*rot)(uint16_t); point3 from, to; } cases[] = {
        {rotx, {0, 1024, 0}, {0, 0, 1024}},
        {roty, {0, 0, 1024}, {1024, 0, 0}},
        {rotz, {1024, 0, 0}, {0, 1024, 0}},
    };
    for (auto& c : cases) {
        reset_matrix();
        c.rot(0x4000);
        point3 r;
        rotate(c.from, r);
        EXPECT_EQ(r.x, c.to.x);
        EXPECT_EQ(r.y, c.to.y);
        EXPECT_EQ(r.z, c.to.z);
    }
}

// A rotation that is not symmetric, so that rows and columns give different results.
const Rows lopsided = {1024, 2048, 0, 0, 1024, 3072, -1024, 0, 1024};

TEST_F(MatrixTest, VectorOperationsUseColumnsOrRowsAndAreSafeInPlace) {
    set_rows(lopsided);
    matrix->t[0] = 1 << 20;  // never added by the rotations
    transform t = *matrix;
    const point3 v = {1, 2, 3};
    const spoint3 sv = {1, 2, 3};
    struct { const char* what; point3 separate, in_place; point3 expect; } results[5];

    point3 r = {}, p = v;
    rotate(v, r), rotate(p, p);
    results[0] = {"rotate", r, p, {-2, 4, 9}};
    p = v, invrotate(v, r), invrotate(p, p);
    results[1] = {"invrotate", r, p, {5, 11, 2}};
    p = v, invrot3d(v, r, t), invrot3d(p, p, t);
    results[2] = {"invrot3d", r, p, {-2, 4, 9}};
    spoint3 sr = {}, sp = sv;
    coord_rotate(sv, sr), coord_rotate(sp, sp);
    results[3] = {"coord_rotate", {sr.x, sr.y, sr.z}, {sp.x, sp.y, sp.z}, {-2, 4, 9}};
    sp = sv, s_rot3d(sv, sr, t), s_rot3d(sp, sp, t);
    results[4] = {"s_rot3d", {sr.x, sr.y, sr.z}, {sp.x, sp.y, sp.z}, {5, 11, 2}};

    for (auto& c : results) {
        EXPECT_EQ(c.separate.x, c.expect.x) << c.what;
        EXPECT_EQ(c.separate.y, c.expect.y) << c.what;
        EXPECT_EQ(c.separate.z, c.expect.z) << c.what;
        EXPECT_EQ(c.in_place.x, c.expect.x) << c.what << " in place";
        EXPECT_EQ(c.in_place.y, c.expect.y) << c.what << " in place";
        EXPECT_EQ(c.in_place.z, c.expect.z) << c.what << " in place";
    }
}

TEST_F(MatrixTest, InvrotateUndoesAnOrthonormalRotation) {
    rotx(0x1000);
    roty(0x2345);
    rotz(0x9ABC);
    const point3 v = {100000, -250000, 37000};
    point3 e, back;
    rotate(v, e);
    invrotate(e, back);
    EXPECT_NEAR(back.x, v.x, 600);
    EXPECT_NEAR(back.y, v.y, 600);
    EXPECT_NEAR(back.z, v.z, 600);
}

TEST_F(MatrixTest, VectorOperationsWrapAndShiftArithmetically) {
    // 32 bits: 2^21 * 1024 = 2^31 wraps to -2^31, then >> 10.
    point3 r;
    rotate({1 << 21, 0, 0}, r);
    EXPECT_EQ(r.x, -(1 << 21));
    // Arithmetic shift: -1 * 1 >> 10 = -1.
    set_rows({1, 0, 0, 0, 1, 0, 0, 0, 1});
    rotate({-1, 0, 0}, r);
    EXPECT_EQ(r.x, -1);
    // 16 bits: 3 * 32767 = 98301 keeps its low 16 bits, 32765.
    set_rows({1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024});
    spoint3 s;
    coord_rotate({32767, 32767, 32767}, s);
    EXPECT_EQ(s.x, 32765);
    EXPECT_EQ(s.z, 32765);
    s_rot3d({32767, 32767, 32767}, s, *matrix);
    EXPECT_EQ(s.y, 32765);
}

TEST(SetupTrans, ZeroAnglesGiveTheIdentityAndTheTranslationIsKept) {
    transform t = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {11, -12, 13}};
    setup_trans({0, 0, 0}, t);
    const int16_t id[9] = {1024, 0, 0, 0, 1024, 0, 0, 0, 1024};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(t.m[i], id[i]) << i;
    EXPECT_EQ(t.t[0], 11);
    EXPECT_EQ(t.t[1], -12);
    EXPECT_EQ(t.t[2], 13);
}

TEST(SetupTrans, QuarterPitchMatchesRotx) {
    transform t = {};
    setup_trans({0x4000, 0, 0}, t);
    const int16_t expect[9] = {1024, 0, 0, 0, 0, 1024, 0, -1024, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(t.m[i], expect[i]) << i;
}

TEST(SetupTrans, MatchesRollThenPitchThenYawUpToRounding) {
    const uint16_t angles[] = {0, 0x0123, 0x2000, 0x4000, 0x5A5A, 0x8000, 0xA000, 0xC000, 0xF0F0};
    for (uint16_t p : angles)
        for (uint16_t y : angles)
            for (uint16_t r : angles) {
                transform t = {};
                setup_trans({p, y, r}, t);
                matrix_depth = 0;
                reset_matrix();
                rotz(r);
                rotx(p);
                roty(y);
                for (int i = 0; i < 9; ++i)
                    ASSERT_NEAR(t.m[i], matrix->m[i], 4) << p << " " << y << " " << r << " m" << i;
            }
}

}  // namespace
