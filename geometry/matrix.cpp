/*
 * Builds, combines and applies 4x4 column-major double matrices, and converts between angles in
 * degrees and rotation matrices. Point functions work in double and narrow to float only through
 * rounded at the end. MatrixFromAngle and AngleFromMatrix are a pair: the second reads back the
 * sines and cosines the first writes. SaveMatrix appends a matrix to a text file for inspection.
 */
#include "geometry/matrix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kDegreesPerRadian = 57.29577951308232;

double radiansOf(double degrees) { return degrees * kPi / 180.0; }

VECTOR3D rounded(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}
}  // namespace

// A new matrix is the identity.
MATRIX::MATRIX() {
    Zero();
    Identity();
}

void MATRIX::Zero() {
    for (double& e : m) e = 0.0;
}

void MATRIX::Identity() {
    Zero();
    m[0] = m[5] = m[10] = m[15] = 1.0;
}

// Leaves the 3x3 part alone, so on an identity it makes a pure translation.
void MATRIX::SetTranslation(VECTOR3D v) {
    m[12] = v.x;
    m[13] = v.y;
    m[14] = v.z;
}

MATRIX AddMatrix(MATRIX a, MATRIX b) {
    MATRIX r;
    for (int i = 0; i < 16; ++i) r.m[i] = a.m[i] + b.m[i];
    return r;
}

MATRIX SubtractMatrix(MATRIX a, MATRIX b) {
    MATRIX r;
    for (int i = 0; i < 16; ++i) r.m[i] = a.m[i] - b.m[i];
    return r;
}

MATRIX MultiplyMatrix(MATRIX a, MATRIX b) {
    MATRIX r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            // Row of a times column of b: r's element at (row, c) is the sum over k of a(row, k)
            // times b(k, c).
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = sum;
        }
    }
    return r;
}

// The bottom row is never read, so a projective matrix gives its untransformed x, y, z.
VECTOR3D MatrixPointMultiply(MATRIX m, VECTOR3D p) {
    const double* e = m.m;
    return rounded(e[0] * p.x + e[4] * p.y + e[8] * p.z + e[12], e[1] * p.x + e[5] * p.y + e[9] * p.z + e[13],
                   e[2] * p.x + e[6] * p.y + e[10] * p.z + e[14]);
}

VECTOR3D MatrixRotatePoint(MATRIX m, VECTOR3D p) {
    const double* e = m.m;
    return rounded(e[0] * p.x + e[4] * p.y + e[8] * p.z, e[1] * p.x + e[5] * p.y + e[9] * p.z,
                   e[2] * p.x + e[6] * p.y + e[10] * p.z);
}

VECTOR3D MatrixInverseRotatePoint(MATRIX m, VECTOR3D p) {
    const double* e = m.m;
    // Reads the 3x3 by rows instead of columns.
    return rounded(e[0] * p.x + e[1] * p.y + e[2] * p.z, e[4] * p.x + e[5] * p.y + e[6] * p.z,
                   e[8] * p.x + e[9] * p.y + e[10] * p.z);
}

VECTOR3D MatrixTranslatePoint(MATRIX m, VECTOR3D p) { return rounded(p.x + m.m[12], p.y + m.m[13], p.z + m.m[14]); }

VECTOR3D MatrixInverseTranslatePoint(MATRIX m, VECTOR3D p) {
    return rounded(p.x - m.m[12], p.y - m.m[13], p.z - m.m[14]);
}

MATRIX MatrixFromAngle(VECTOR3D angles) {
    const double x = radiansOf(angles.x), y = radiansOf(angles.y), z = radiansOf(angles.z);
    const double A = std::cos(x), B = std::sin(x);
    const double C = std::cos(y), D = std::sin(y);
    const double E = std::cos(z), F = std::sin(z);
    MATRIX r;
    r.m[0] = C * E;
    r.m[1] = -C * F;
    // Only m[2] holds the Y angle alone, as -sin y, which AngleFromMatrix inverts first.
    r.m[2] = -D;
    r.m[4] = A * F - B * D * E;
    r.m[5] = A * E + B * D * F;
    r.m[6] = -B * C;
    r.m[8] = A * D * E + B * F;
    r.m[9] = B * E - A * D * F;
    r.m[10] = A * C;
    return r;
}

VECTOR3D AngleFromMatrix(MATRIX m) {
    // A product of rotations can carry m[2] a rounding step beyond +-1, where
    // asin gives NaN; such a matrix still means Y = -+90 degrees.
    double sinY = m.m[2];
    if (sinY > 1.0) sinY = 1.0;
    if (sinY < -1.0) sinY = -1.0;
    float y = static_cast<float>(-std::asin(sinY));
    const double C = std::cos(y);
    y = static_cast<float>(y * kDegreesPerRadian);
    double x, z;
    if (std::fabs(C) > 0.005) {
        // Dividing by cos y restores cos x from m[10], sin x from -m[6], and cos z and sin z from
        // m[0] and -m[1], as MatrixFromAngle built them.
        x = std::atan2(-m.m[6] / C, m.m[10] / C) * kDegreesPerRadian;
        z = std::atan2(-m.m[1] / C, m.m[0] / C) * kDegreesPerRadian;
    } else {
        // Gimbal lock: only the sum of the X and Z turns is known.
        x = 0.0;
        // With y at 90 degrees and x 0, m[4] is sin z and m[5] is cos z, so angles (0, 90, 0) read
        // back as Y 90 with the Z turn intact.
        z = std::atan2(m.m[4], m.m[5]) * kDegreesPerRadian;
    }
    // atan2 gives -180 to 180 degrees, so negative angles reach this step.
    return rounded(clamp(static_cast<float>(x), 0, 360), clamp(y, 0, 360), clamp(static_cast<float>(z), 0, 360));
}

void SaveMatrix(MATRIX m) {
    // Never through a link: the current folder may be a shared one.
    const int fd = open("test.txt", O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return;
    FILE* file = fdopen(fd, "a");
    // fdopen did not take the descriptor, so it is closed here; once it succeeds, fclose closes
    // both.
    if (!file) {
        close(fd);
        return;
    }
    std::fprintf(file, "\n");
    for (int k = 0; k < 4; ++k) {
        // m[4k + i] for i 0 to 3 is column k, so each printed line is a column, with five
        // decimals.
        for (int i = 0; i < 4; ++i) std::fprintf(file, "%4.5f ", m.m[4 * k + i]);
        std::fprintf(file, "\n");
    }
    std::fclose(file);
}
