#include "platform/zanopress/print_time.h"

namespace zanopress {

PrintTime print_time_at(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  char date[16];
  char time[8];
  std::strftime(date, sizeof date, "%d.%m.%Y", &local);
  std::strftime(time, sizeof time, "%H:%M", &local);
  return {date, time};
}

PrintTime print_time_now() {
  return print_time_at(std::time(nullptr));
}

}  // namespace zanopress
