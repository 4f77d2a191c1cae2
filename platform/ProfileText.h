#pragma once
// Placeholder: the profile engine is being written.
