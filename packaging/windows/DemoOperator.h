#pragma once
#include <string>

namespace nimla::demo {

// The demo operator "demo" (tag D01, rights level 3) in the operator file, as
// demo/prepare.sh keeps it on Linux: NIMLA_DEMO_PASSWORD when set (stored
// again at every start), else a password made up at the first start and shown
// once. The adder (nimla-add-operator) stores only its hash. Without the adder
// there is nothing to do; false, with the problem, when it fails.
bool PrepareDemoOperator(const std::wstring& adder, const std::wstring& operatorFile, std::wstring& problem);

}  // namespace nimla::demo
