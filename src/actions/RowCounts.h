#pragma once

#include <cstddef>

namespace veltrix::results {
class ResultList;
}
namespace veltrix::platform {
class Yielder;
}

namespace veltrix::actions {

/// Rows that are checked and not resolved: the rows a batch acts on.
std::size_t CountSelectedRows(const results::ResultList& rows);
/// Rows that are checked, resolved or not; yields after each row. The delete
/// batch's progress maximum.
std::size_t CountCheckedRows(const results::ResultList& rows, platform::Yielder& yielder);

}  // namespace veltrix::actions
