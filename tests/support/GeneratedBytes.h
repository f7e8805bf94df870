// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Deterministic test data: text-like bytes that compress well, and noise
// that does not. The same size and seed always give the same bytes.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

std::string TextBytes(std::size_t size, unsigned seed = 1);
std::string NoiseBytes(std::size_t size, unsigned seed = 1);

}  // namespace testsupport
