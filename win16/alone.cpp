// SPDX-License-Identifier: MIT
// alone.cpp: the program each part of the layer is linked into on its own, with only the parts
// it may use, so that a call from a lower part up into a higher one fails that link.
int main() { return 0; }
