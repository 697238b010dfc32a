/*
 * Serves the template macros from one constant table and works out how a new column goes into a
 * CSV template. The order of the table is the order of the tree: macrotree walks it once, emits a
 * heading when the group or subgroup changes and gives each macro node its code, with which
 * findmacro gets the entry back. From the entry, macrotext builds the text to insert and
 * insertionmethod the hint about the selection. csvcolumninsertion does not read the table; it
 * takes a finished macro text and a caption and keeps the columns of header and body in step. No
 * function changes shared state, so calls may come in any order.
 */
#include "setup/macro_catalogue.h"

#include "text/core/text_core.h"

#include <algorithm>

namespace hv::setup {

namespace {

// clang-format off
const MacroEntry entries[] = {
    {1, u"Границы парсинга", u"", u"Граница парсинга 1", u"<HV_GRAN_1!>", u"", MacroKind::replace,
     u"<HV_GRAN_1!>",
     u"выводит текст границы парсинга 1",
     nullptr, nullptr},
    {2, u"Границы парсинга", u"", u"Граница парсинга 2", u"<HV_GRAN_2!>", u"", MacroKind::replace,
     u"<HV_GRAN_2!>",
     u"выводит текст границы парсинга 2",
     nullptr, nullptr},
    {3, u"Границы парсинга", u"", u"Граница парсинга 3", u"<HV_GRAN_3!>", u"", MacroKind::replace,
     u"<HV_GRAN_3!>",
     u"выводит текст границы парсинга 3",
     nullptr, nullptr},
    {4, u"Границы парсинга", u"", u"Граница парсинга 4", u"<HV_GRAN_4!>", u"", MacroKind::replace,
     u"<HV_GRAN_4!>",
     u"выводит текст границы парсинга 4",
     nullptr, nullptr},
    {5, u"Границы парсинга", u"", u"Граница парсинга 5", u"<HV_GRAN_5!>", u"", MacroKind::replace,
     u"<HV_GRAN_5!>",
     u"выводит текст границы парсинга 5",
     nullptr, nullptr},
    {6, u"Границы парсинга", u"", u"Граница парсинга 6", u"<HV_GRAN_6!>", u"", MacroKind::replace,
     u"<HV_GRAN_6!>",
     u"выводит текст границы парсинга 6",
     nullptr, nullptr},
    {7, u"Границы парсинга", u"", u"Граница парсинга 7", u"<HV_GRAN_7!>", u"", MacroKind::replace,
     u"<HV_GRAN_7!>",
     u"выводит текст границы парсинга 7",
     nullptr, nullptr},
    {8, u"Границы парсинга", u"", u"Граница парсинга 8", u"<HV_GRAN_8!>", u"", MacroKind::replace,
     u"<HV_GRAN_8!>",
     u"выводит текст границы парсинга 8",
     nullptr, nullptr},
    {9, u"Границы парсинга", u"", u"Граница парсинга 9", u"<HV_GRAN_9!>", u"", MacroKind::replace,
     u"<HV_GRAN_9!>",
     u"выводит текст границы парсинга 9",
     nullptr, nullptr},
    {10, u"Границы парсинга", u"", u"Граница парсинга 10", u"<HV_GRAN_10!>", u"", MacroKind::replace,
     u"<HV_GRAN_10!>",
     u"выводит текст границы парсинга 10",
     nullptr, nullptr},
    {11, u"Границы парсинга", u"", u"Граница парсинга 11", u"<HV_GRAN_11!>", u"", MacroKind::replace,
     u"<HV_GRAN_11!>",
     u"выводит текст границы парсинга 11",
     nullptr, nullptr},
    {12, u"Границы парсинга", u"", u"Граница парсинга 12", u"<HV_GRAN_12!>", u"", MacroKind::replace,
     u"<HV_GRAN_12!>",
     u"выводит текст границы парсинга 12",
     nullptr, nullptr},
    {13, u"Границы парсинга", u"", u"Граница парсинга 13", u"<HV_GRAN_13!>", u"", MacroKind::replace,
     u"<HV_GRAN_13!>",
     u"выводит текст границы парсинга 13",
     nullptr, nullptr},
    {14, u"Границы парсинга", u"", u"Граница парсинга 14", u"<HV_GRAN_14!>", u"", MacroKind::replace,
     u"<HV_GRAN_14!>",
     u"выводит текст границы парсинга 14",
     nullptr, nullptr},
    {15, u"Границы парсинга", u"", u"Граница парсинга 15", u"<HV_GRAN_15!>", u"", MacroKind::replace,
     u"<HV_GRAN_15!>",
     u"выводит текст границы парсинга 15",
     nullptr, nullptr},
    {16, u"Границы парсинга", u"", u"Граница парсинга 16", u"<HV_GRAN_16!>", u"", MacroKind::replace,
     u"<HV_GRAN_16!>",
     u"выводит текст границы парсинга 16",
     nullptr, nullptr},
    {17, u"Границы парсинга", u"", u"Граница парсинга 17", u"<HV_GRAN_17!>", u"", MacroKind::replace,
     u"<HV_GRAN_17!>",
     u"выводит текст границы парсинга 17",
     nullptr, nullptr},
    {18, u"Границы парсинга", u"", u"Граница парсинга 18", u"<HV_GRAN_18!>", u"", MacroKind::replace,
     u"<HV_GRAN_18!>",
     u"выводит текст границы парсинга 18",
     nullptr, nullptr},
    {19, u"Границы парсинга", u"", u"Граница парсинга 19", u"<HV_GRAN_19!>", u"", MacroKind::replace,
     u"<HV_GRAN_19!>",
     u"выводит текст границы парсинга 19",
     nullptr, nullptr},
    {20, u"Границы парсинга", u"", u"Граница парсинга 20", u"<HV_GRAN_20!>", u"", MacroKind::replace,
     u"<HV_GRAN_20!>",
     u"выводит текст границы парсинга 20",
     nullptr, nullptr},
    {21, u"Повторяющиеся границы парсинга", u"", u"Повторяющиеся границы 1", u"<HV_CYCLE_GRAN_1!>", u"", MacroKind::replace,
     u"<HV_CYCLE_GRAN_1!>",
     u"выводит текст повторяющихся границ 1",
     nullptr, nullptr},
    {22, u"Повторяющиеся границы парсинга", u"", u"Повторяющиеся границы 2", u"<HV_CYCLE_GRAN_2!>", u"", MacroKind::replace,
     u"<HV_CYCLE_GRAN_2!>",
     u"выводит текст повторяющихся границ 2",
     nullptr, nullptr},
    {23, u"Повторяющиеся границы парсинга", u"", u"Повторяющиеся границы 3", u"<HV_CYCLE_GRAN_3!>", u"", MacroKind::replace,
     u"<HV_CYCLE_GRAN_3!>",
     u"выводит текст повторяющихся границ 3",
     nullptr, nullptr},
    {24, u"Повторяющиеся границы парсинга", u"", u"Повторяющиеся границы 4", u"<HV_CYCLE_GRAN_4!>", u"", MacroKind::replace,
     u"<HV_CYCLE_GRAN_4!>",
     u"выводит текст повторяющихся границ 4",
     nullptr, nullptr},
    {25, u"Повторяющиеся границы парсинга", u"", u"Повторяющиеся границы 5", u"<HV_CYCLE_GRAN_5!>", u"", MacroKind::replace,
     u"<HV_CYCLE_GRAN_5!>",
     u"выводит текст повторяющихся границ 5",
     nullptr, nullptr},
    {27, u"Повторяющиеся границы парсинга", u"", u"все повторяющиеся границы", u"<HV_CYCLE_GRAN_ALL!>", u"", MacroKind::replace,
     u"<HV_CYCLE_GRAN_ALL!>",
     u"поочередный вывод элементов всех повторяющихся границ",
     nullptr, nullptr},
    {31, u"Загрузка картинок и файлов", u"", u"<NIMG>", u"<NIMG>", u"</NIMG>", MacroKind::wrap,
     u"<NIMG>url картинки</NIMG>",
     u"загрузка картинки для CSV (внутри макроса должен быть адрес изображения)",
     nullptr, nullptr},
    {32, u"Загрузка картинок и файлов", u"", u"<IMG>", u"<img src=\"", u"\">", MacroKind::wrap,
     u"<img src=\"url картинки\">",
     u"загрузка картинки (внутри тега должен быть адрес изображения)",
     nullptr, nullptr},
    {33, u"Загрузка картинок и файлов", u"", u"<DOWNLOADFILE>", u"<DOWNLOADFILE>", u"</DOWNLOADFILE>", MacroKind::wrap,
     u"<DOWNLOADFILE>url файла</DOWNLOADFILE>",
     u"загрузка файла на диск (внутри макроса должен быть адрес файла)",
     "Label11", "TForm68"},
    {2000, u"Загрузка картинок и файлов", u"", u"<GETGOOGLEIMAGE>", u"<GETGOOGLEIMAGE|size=0>", u"</GETGOOGLEIMAGE>", MacroKind::wrap,
     u"<GETGOOGLEIMAGE|size=0>запрос</GETGOOGLEIMAGE>",
     u"вернет ссылку на изображение из \"Google картинки\" по введенному запросу (size=0 - все размеры, size=1 - маленькие, size=2 - средние, size=3 - большие)",
     nullptr, nullptr},
    {34, u"Загрузка текста с указанного web-адреса", u"", u"<GETMORECONTENT>", u"", u"", MacroKind::replace,
     u"<GETMORECONTENT><URL=\"url-адрес\"><START=\"начало парсинга\"><STARTCOUNT=\"0\"><END=\"конец парсинга\"><ENDCOUNT=\"0\"><PARAMS=\"параметры\"></GETMORECONTENT>",
     u"загрузка определенной части кода с указанного web-адреса (работает аналогично обычным границам парсинга)",
     "Label12", "TForm69"},
    {35, u"Загрузка текста с указанного web-адреса", u"", u"<GETMORECYCLECONTENT>", u"[GETMORECYCLECONTENT][URL]", u"[/URL][START][/START][END][/END][TOSTART][/TOSTART][TOEND][/TOEND][PARAMS][/PARAMS][SEP]{br}[/SEP][/GETMORECYCLECONTENT]", MacroKind::wrap,
     u"[GETMORECYCLECONTENT][URL]url[/URL][START]начало парсинга[/START][END]конец парсинга[/END][TOSTART]добавлять в начало[/TOSTART][TOEND]добавлять в конец[/TOEND][PARAMS]параметры[/PARAMS][SEP]чем разделять циклы[/SEP][/GETMORECYCLECONTENT]",
     u"загрузка определенной повторяющейся части кода с указанного web-адреса (работает аналогично повторяющимся границам парсинга)",
     nullptr, nullptr},
    {36, u"Обработка данных", u"", u"<PHP_SCRIPT>", u"<PHP_SCRIPT=http://>data=", u"</PHP_SCRIPT>", MacroKind::wrap,
     u"<PHP_SCRIPT=адрес_скрипта>POST-параметр=значение</PHP_SCRIPT>",
     u"отправка данных вашему PHP-скрипту и вставка текста, который он вернет (методом echo)",
     "Label14", "TForm62"},
    {37, u"Обработка данных", u"", u"<PHP_SCRIPT_2>", u"<PHP_SCRIPT_2=http://>data=", u"</PHP_SCRIPT_2>", MacroKind::wrap,
     u"<PHP_SCRIPT_2=адрес_скрипта>POST-параметр=значение</PHP_SCRIPT_2>",
     u"(выполняется после <PHP_SCRIPT>) отправка данных вашему PHP-скрипту и вставка текста, который он вернет (методом echo)",
     "Label14", "TForm62"},
    {38, u"Обработка данных", u"", u"<PHP_SCRIPT_3>", u"<PHP_SCRIPT_3=http://>data=", u"</PHP_SCRIPT_3>", MacroKind::wrap,
     u"<PHP_SCRIPT_3=адрес_скрипта>POST-параметр=значение</PHP_SCRIPT_3>",
     u"(выполняется после <PHP_SCRIPT_2>) отправка данных вашему PHP-скрипту и вставка текста, который он вернет (методом echo)",
     "Label14", "TForm62"},
    {39, u"Обработка данных", u"", u"<PHP_SCRIPT_4>", u"<PHP_SCRIPT_4=http://>data=", u"</PHP_SCRIPT_4>", MacroKind::wrap,
     u"<PHP_SCRIPT_4=адрес_скрипта>POST-параметр=значение</PHP_SCRIPT_4>",
     u"(выполняется после <PHP_SCRIPT_3>) отправка данных вашему PHP-скрипту и вставка текста, который он вернет (методом echo)",
     "Label14", "TForm62"},
    {50, u"Обработка данных", u"", u"[FIRST_REPLACE]", u"[FIRST_REPLACE(|)]", u"[/FIRST_REPLACE]", MacroKind::wrap,
     u"[FIRST_REPLACE(что заменить|на что заменить)]текст[/FIRST_REPLACE]",
     u"поиск-замена текста (срабатвает перед выполнением всех макросов)",
     nullptr, nullptr},
    {51, u"Обработка данных", u"", u"[BEFORE_IMG_REPLACE]", u"[BEFORE_IMG_REPLACE(|)]", u"[/BEFORE_IMG_REPLACE]", MacroKind::wrap,
     u"[BEFORE_IMG_REPLACE(что заменить|на что заменить)]текст[/BEFORE_IMG_REPLACE]",
     u"поиск-замена текста (срабатвает перед загрузкой изображений)",
     nullptr, nullptr},
    {52, u"Обработка данных", u"", u"[REPLACE]", u"[REPLACE(|)]", u"[/REPLACE]", MacroKind::wrap,
     u"[REPLACE(что заменить|на что заменить)]текст[/REPLACE]",
     u"поиск-замена текста (срабатывает после выполнения всех макросов)",
     nullptr, nullptr},
    {53, u"Обработка данных", u"", u"[HTMTOTXT]", u"[HTMTOTXT:]", u"[/HTMTOTXT]", MacroKind::wrap,
     u"[HTMTOTXT:a,br,p]текст[/HTMTOTXT]",
     u"удаление всех HTML-тегов в тексте (кроме указанных: a,br,p)",
     nullptr, nullptr},
    {54, u"Обработка данных", u"", u"[DELTAGS]", u"[DELTAGS:]", u"[/DELTAGS]", MacroKind::wrap,
     u"[DELTAGS:a,br,p]текст[/DELTAGS]",
     u"удаление указанных HTML-тегов (a,br,p) в тексте",
     nullptr, nullptr},
    {55, u"Обработка данных", u"", u"[ONELINE]", u"[ONELINE:<br>]", u"[/ONELINE]", MacroKind::wrap,
     u"[ONELINE:<br>]текст[/ONELINE]",
     u"(преобразование в одну строку) замена (удаление) всех переносов строк из текста на указанный тег/код (<br>)",
     nullptr, nullptr},
    {56, u"Обработка данных", u"", u"[SYN]", u"[SYN]", u"[/SYN]", MacroKind::wrap,
     u"[SYN]текст[/SYN]",
     u"синонимизация текста (база синонимов находится в папке с программой (data.txt)",
     nullptr, nullptr},
    {57, u"Обработка данных", u"", u"<SHORT>", u"<SHORT len=\"250\" //>", u"</SHORT>", MacroKind::wrap,
     u"<SHORT len=\"250\" end=\"?\" //>текст</SHORT>",
     u"создание короткой новости путем обрезания текста (250 - желаемая длина короткой новости, ? - символ, после которого обрезать текст (если нужно использовать несколько символов, разделяйте их вертикальной чертой)(параметр end можно не использовать))",
     nullptr, nullptr},
    {58, u"Обработка данных", u"", u"<IMORE>", u"<IMORE len=\"250\" end=\".|!|?\" //>", u"</IMORE>", MacroKind::wrap,
     u"<IMORE len=\"250\" end=\"?\" //>текст</IMORE>",
     u"вставка в текст тега <!--more--> (250 - после скольких символов вставить тег, ? - символ, после которого вставить тег (если нужно использовать несколько символов, разделяйте их вертикальной чертой)(параметр end можно не использовать))",
     nullptr, nullptr},
    {59, u"Обработка данных", u"", u"<SHAKESTRINGS>", u"<SHAKESTRINGS>", u"</SHAKESTRINGS>", MacroKind::wrap,
     u"<SHAKESTRINGS>текст</SHAKESTRINGS>",
     u"перемешка строк в тексте",
     nullptr, nullptr},
    {70, u"Обработка данных", u"", u"<TOPRICE>", u"<TOPRICE*1>", u"</TOPRICE>", MacroKind::wrap,
     u"<TOPRICE*0,87>текст 12.03 текст</TOPRICE>",
     u"умножение цены на указанный коэффициент (0,87)/удаление лишних символов (преобразование в формат цены)(в итоге получится 10,47 (0,87*12,03)",
     nullptr, nullptr},
    {71, u"Обработка данных", u"", u"[WEBASYSTIMG]", u"[WEBASYSTIMG(,)]", u"[/WEBASYSTIMG]", MacroKind::wrap,
     u"[WEBASYSTIMG(,)]image.jpg[/WEBASYSTIMG]",
     u"в итоге получим: image.jpg,image_thm.jpg,image_enl.jpg",
     nullptr, nullptr},
    {100, u"Обработка данных", u"", u"<STRTOINTID>", u"<STRTOINTID>", u"</STRTOINTID>", MacroKind::wrap,
     u"<STRTOINTID>текст</STRTOINTID>",
     u"преобразует текст в число",
     nullptr, nullptr},
    {7800, u"Обработка данных", u"", u"[DEL_NIL_STRINGS]", u"[DEL_NIL_STRINGS]", u"[/DEL_NIL_STRINGS]", MacroKind::wrap,
     u"[DEL_NIL_STRINGS]текст[/DEL_NIL_STRINGS]",
     u"удалит из текста все пустые строки (строка, состоящая только из пробелов и/или знаков табуляции, не считается за пустую)",
     nullptr, nullptr},
    {7801, u"Обработка данных", u"", u"[DEL_EMPTY_STRINGS]", u"[DEL_EMPTY_STRINGS]", u"[/DEL_EMPTY_STRINGS]", MacroKind::wrap,
     u"[DEL_EMPTY_STRINGS]текст[/DEL_EMPTY_STRINGS]",
     u"удалит из текста все пустые строки (строка, состоящая только из пробелов и/или знаков табуляции, считается за пустую)",
     nullptr, nullptr},
    {7807, u"Обработка данных", u"", u"[ALLSPACESCLEAR]", u"[ALLSPACESCLEAR]", u"[/ALLSPACESCLEAR]", MacroKind::wrap,
     u"[ALLSPACESCLEAR]пробелы или табуляция...текст...пробелы или табуляция[/ALLSPACESCLEAR]",
     u"удалит символы пробелов и табуляции, которые стоят до и после текста",
     nullptr, nullptr},
    {7877, u"Обработка данных", u"", u"[REGUPFIRST]", u"[REGUPFIRST]", u"[/REGUPFIRST]", MacroKind::wrap,
     u"[REGUPFIRST]текст[/REGUPFIRST]",
     u"Поднимет регистр первой встретившейся буквы в тексте",
     nullptr, nullptr},
    {7888, u"Обработка данных", u"", u"[REGUPALL]", u"[REGUPALL]", u"[/REGUPALL]", MacroKind::wrap,
     u"[REGUPALL]текст[/REGUPALL]",
     u"Поднимет регистр всех букв в тексте",
     nullptr, nullptr},
    {7779, u"Разное", u"вставка текущей даты", u"[HV_DATE_YY]", u"[HV_DATE_YY]", u"", MacroKind::replace,
     u"[HV_DATE_YY]",
     u"вставка текущего года в формате 07",
     nullptr, nullptr},
    {7780, u"Разное", u"вставка текущей даты", u"[HV_DATE_YYYY]", u"[HV_DATE_YYYY]", u"", MacroKind::replace,
     u"[HV_DATE_YYYY]",
     u"вставка текущего года в формате 2007",
     nullptr, nullptr},
    {7777, u"Разное", u"вставка текущей даты", u"[HV_DATE_MM]", u"[HV_DATE_MM]", u"", MacroKind::replace,
     u"[HV_DATE_MM]",
     u"вставка текущего месяца в формате 07",
     nullptr, nullptr},
    {7778, u"Разное", u"вставка текущей даты", u"[HV_DATE_MMM]", u"[HV_DATE_MMM]", u"", MacroKind::replace,
     u"[HV_DATE_MMM]",
     u"вставка текущего месяца в формате july",
     nullptr, nullptr},
    {7781, u"Разное", u"вставка текущей даты", u"[HV_DATE_DD]", u"[HV_DATE_DD]", u"", MacroKind::replace,
     u"[HV_DATE_DD]",
     u"вставка текущего дня месяца в формате 07",
     nullptr, nullptr},
    {7782, u"Разное", u"вставка текущей даты", u"[HV_DATE_HH]", u"[HV_DATE_HH]", u"", MacroKind::replace,
     u"[HV_DATE_HH]",
     u"вставка текущего часа в формате 07",
     nullptr, nullptr},
    {7783, u"Разное", u"вставка текущей даты", u"[HV_DATE_NN]", u"[HV_DATE_NN]", u"", MacroKind::replace,
     u"[HV_DATE_NN]",
     u"вставка текущей минуты в формате 07",
     nullptr, nullptr},
    {7785, u"Разное", u"вставка текущей даты", u"[HV_DATE_SS]", u"[HV_DATE_SS]", u"", MacroKind::replace,
     u"[HV_DATE_SS]",
     u"вставка текущей секунды в формате 07",
     nullptr, nullptr},
    {1987, u"Разное", u"Автоматический парсинг", u"<HV_AUTO_HEADER!>", u"<HV_AUTO_HEADER!>", u"", MacroKind::replace,
     u"<HV_AUTO_HEADER!>",
     u"вставляет автоматически найденный на загружаемой web-странице заголовок",
     nullptr, nullptr},
    {1989, u"Разное", u"Автоматический парсинг", u"<HV_AUTO!>", u"<HV_AUTO!>", u"", MacroKind::replace,
     u"<HV_AUTO!>",
     u"вставляет автоматически найденный на загружаемой web-странице текст статьи",
     nullptr, nullptr},
    {80, u"Разное", u"Задание имен документов и файлов", u"IMAGESNAMES", u"IMAGESNAMES_", u"", MacroKind::replace,
     u"IMAGESNAMES_имя",
     u"все картинки документа будут называться как имя (макрос вставлять на отдельную строку шаблона вывода)",
     nullptr, nullptr},
    {81, u"Разное", u"Задание имен документов и файлов", u"DOCSNAMES", u"DOCSNAMES_", u"", MacroKind::replace,
     u"DOCSNAMES_папка\\имя.расширение",
     u"назначение имен файлов сохраняемым документам (\"папка\\\" - можно опускать)(макрос вставлять на отдельную строку шаблона вывода)",
     nullptr, nullptr},
    {82, u"Разное", u"Задание имен документов и файлов", u"DOWNLOADFILENAMES", u"DOWNLOADFILENAMES_", u"", MacroKind::replace,
     u"DOWNLOADFILENAMES_папка\\имя{ext}расширение",
     u"назначение имен сохраняемых макросом <DOWNLOADFILE> файлов (\"папка\\\" и \"{ext}расширение\" - можно опускать)(макрос вставлять на отдельную строку шаблона вывода)",
     nullptr, nullptr},
    {83, u"Разное", u"Задание имен документов и файлов", u"IMAGESPATH", u"IMAGESPATH_", u"", MacroKind::replace,
     u"IMAGESPATH_папка",
     u"назначение имени папки для сохраняемых картинок (макрос вставлять на отдельную строку шаблона вывода)",
     nullptr, nullptr},
    {72, u"Разное", u"Макросы для WordPress", u"[CATS]", u"[CATS]", u"[/CATS]", MacroKind::wrap,
     u"[CATS]рубрика///подрубрика[/CATS]",
     u"присваивание рубрики сохраняемому документу (только для последующего создания файла импорта в WordPress)",
     nullptr, nullptr},
    {73, u"Разное", u"Макросы для WordPress", u"[COMMENT]", u"[COMMENT][NAME][/NAME][EMAIL][/EMAIL]", u"[/COMMENT]", MacroKind::wrap,
     u"[COMMENT][NAME]Имя комментатора[/NAME][EMAIL]Почта комментатора[/EMAIL]Текст комментария[/COMMENT]",
     u"добавление комментариев к статье (только для последующего создания файла импорта в WordPress)",
     nullptr, nullptr},
    {74, u"Разное", u"Макросы для WordPress", u"[POSTMETA]", u"[POSTMETA]Имя поля///", u"[/POSTMETA]", MacroKind::wrap,
     u"[POSTMETA]Имя произвольного поля 1///Значение произвольного поля 1[/POSTMETA]",
     u"добавление произвольных полей к статье (только для последующего создания файла импорта в WordPress)",
     nullptr, nullptr},
    {7812, u"Разное", u"Макросы для WordPress", u"[POST_DATE]", u"[POST_DATE]", u"[/POST_DATE]", MacroKind::wrap,
     u"[POST_DATE]1987-07-20 06:33:07[/POST_DATE]",
     u"Дата публикации записи WordPress (год-месяц-день часы-минуты-секунды)",
     nullptr, nullptr},
    {101, u"Разное", u"Фильтрация документов", u"[DIGIFILTER]", u"[DIGIFILTER]", u"[/DIGIFILTER]", MacroKind::wrap,
     u"[DIGIFILTER]условие[/DIGIFILTER]",
     u"если условие не выполняется, то документ будет отфильтрован (не сохранен)(варианты условий: число<число, число>число, число=число)(в одном документе можно использовать несколько макросов [DIGIFILTER] с разными условиями)",
     nullptr, nullptr},
    {7808, u"Разное", u"Фильтрация документов", u"[MUSTBE]", u"[MUSTBE]", u"[/MUSTBE]", MacroKind::wrap,
     u"[MUSTBE]текст[/MUSTBE]",
     u"если текст окажется пустым, то документ будет отфильтрован",
     nullptr, nullptr},
    {75, u"Разное", u"", u"<HV_DOCURL!>", u"<HV_DOCURL!>", u"", MacroKind::replace,
     u"<HV_DOCURL!>",
     u"вставит ссылку того web-документа, с которого производится парсинг",
     nullptr, nullptr},
    {77, u"Разное", u"", u"[INT_ID]", u"[INT_ID]", u"", MacroKind::replace,
     u"[INT_ID]",
     u"вставка нарастающего числа/числового ID",
     "Label17", "TForm76"},
    {87, u"Разное", u"", u"[COUNT]", u"[COUNT]", u"", MacroKind::replace,
     u"[COUNT]",
     u"вставка нарастающего (в пределах одного документа) числа/числового ID",
     "Label18", "TForm87"},
    {88, u"Разное", u"", u"[PARAM]", u"[PARAM]", u"", MacroKind::replace,
     u"[PARAM]",
     u"берется из ссылок после текста \"[PARAM]:\"",
     nullptr, nullptr},
    {102, u"Разное", u"", u"<FILE>", u"<FILE=", u">", MacroKind::replace,
     u"<FILE=C:\\content\\keys.txt>",
     u"вставка строк из файла на диске",
     "Label19", "TForm60"},
    {78, u"Разное", u"", u"{...|...}", u"{", u"|}", MacroKind::wrap,
     u"{текст 1|текст 2|текст 3}",
     u"случайная вставка одного элемента (\"текст 1\" или \"текст 2\" или \"текст 3\")",
     "Label20", "TForm81"},
    {2001, u"Разное", u"", u"[DOCSOURCE]", u"[DOCSOURCE]", u"", MacroKind::replace,
     u"[DOCSOURCE]",
     u"вставит код загружаемого web-документа",
     nullptr, nullptr},
    {2002, u"Разное", u"", u"[IFNIL]", u"[IFNIL]", u"[ELSE][/IFNIL]", MacroKind::wrap,
     u"[IFNIL]значение 1[ELSE]значение 2[ELSE]значение 3[/IFNIL]",
     u"выводит первое не пустое значение (если значение 1 окажется пустым, то выведет значение 2, если значение 1 и значение 2 окажутся пустыми, то выведет значение 3)",
     nullptr, nullptr},
};
// clang-format on

} // namespace

// Gives a view of the static table and not a copy, so the span and pointers to its entries stay
// valid while the program runs. A position in the span is not a macro code: the codes have gaps
// and are not sorted, for example 7780 stands before 7777.
std::span<const MacroEntry> macrocatalogue()
{
    return entries;
}

// Scans the table from the top, because codes cannot serve as indexes: 2000 stands between 33 and
// 34. The first row with the code wins, so a new row needs a code no other row has, or it could
// not be reached here.
const MacroEntry* findmacro(int code)
{
    for (const MacroEntry& e : entries)
        if (e.code == code) return &e;
    // Reached for an unused code such as 26, and for -1, which macrotree gives its headings. A
    // caller that passes on the code of a tree node therefore has to test for null.
    return nullptr;
}

// Goes by the kind alone and does not look at the closing part. Entry 102 shows the difference: it
// is of kind replace and yet has a closing part, so this hint speaks of replacing the selection
// while macrotext still puts inner between the two parts.
QString insertionmethod(MacroKind kind)
{
    return kind == MacroKind::wrap ? QStringLiteral("вставляется вокруг выделенного текста")
                                   : QStringLiteral("вставляется вместо выделенного текста");
}

// Builds opening, inner and closing in that order, and decides by the closing part, not by the
// kind, whether inner is used. Entry 56 with inner "abc" gives "[SYN]abc[/SYN]"; entry 77 has no
// closing part, so the result is "[INT_ID]" and inner is dropped.
QString macrotext(const MacroEntry& macro, const QString& inner)
{
    // No length is passed, so the conversion reads up to the terminating zero; the parts in the
    // table have to stay zero-terminated strings.
    const QString opening = QString::fromUtf16(macro.opening);
    const QString closing = QString::fromUtf16(macro.closing);
    // Entry 34 has neither an opening nor a closing part, so its result is empty whatever inner
    // holds. A wrap entry added without a closing part would lose the selected text here.
    return closing.isEmpty() ? opening : opening + inner + closing;
}

// Finds the place for a new column and returns the grown header, the offset in body and the text
// to insert there; body itself is not changed. In the steps, a is the number of characters before
// the insertion point and i the number of the separator, from 1, behind which the new column
// stands. Header "A;B", body "x;y", a drop at 1, caption "C" and macro "M" give a = 1, i = 1 and
// the text ";M": the body becomes "x;M;y" and the header "A;C;B".
CsvColumnInsertion csvcolumninsertion(const QString& header, const QString& body, int caret,
                                      InsertVia via, const QString& caption, const QString& macro)
{
    // Header and body are matched only by counting this character. A ";" inside a caption or a
    // body text therefore counts as a column boundary as well.
    const QChar sep = u';';
    const QString& T = body;
    // A copy, because step 6 grows it; T is just a short name for the unchanged body.
    QString H = header;
    // 1.
    int a = via == InsertVia::drop ? std::clamp(caret, 0, int(T.size())) : int(T.size());
    // 2. Out of a boundary macro the caret stands in.
    const int s = int(T.lastIndexOf(QStringLiteral("<HV_"), std::max(a - 1, 0))) + 1;
    // s is the position, from 1, of the last "<HV_" that begins before the caret, or 0 without
    // one. The second test matters only for a caret at 0: the search start is held at index 0 and
    // can find a macro there, giving s = 1, but the caret stands in front of that macro and must
    // stay.
    if (s > 0 && s <= a) {
        // s + 4 is the first position behind the four characters "<HV_". As p counts from 1, it
        // equals the offset just behind the ">", so a < p means that the caret is still inside the
        // macro, and a == p that it has already left it.
        const int p = pos1(QStringLiteral(">"), T, s + 4);
        // The caret moves one character past the ">", over the separator that follows the macro in
        // a row of columns. In "<HV_GRAN_1!>;x" with the caret at 5, s is 1, p is 12 and a becomes
        // 13, right behind the ";". When the ">" is the last character, the minimum holds a at the
        // body's length, 12 and not 13.
        if (p > 0 && a < p) a = std::min(p + 1, int(T.size()));
    }
    // 3.
    int i = 0;
    // Counts the separators left of the insertion point: "x;y;z" with a = 4 gives 2. This has to
    // follow step 2, which may have moved a past another separator. k is a position from 1, hence
    // the index k - 1.
    for (int k = 1; k <= a; ++k)
        if (T[k - 1] == sep) ++i;
    // 4.
    QString P, Q;
    // Without a separator on its left, the new column must first close the one before it. The test
    // for 0 has to stand first, since T[a - 1] would otherwise read before the start of the
    // string.
    if (a == 0 || T[a - 1] != sep) {
        P = sep;
        // The separator in P is counted too, because the new name belongs behind it. For body
        // "x;y" and an insertion at the end, i goes from 1 to 2 and the text is ";M;", so the
        // header gets its name behind the second separator.
        ++i;
    } else {
        // Right behind a separator the macro stands where the next column began and must be
        // divided from it: "x;y" at 2 takes "M;" and becomes "x;M;y", while "M" alone would merge
        // with "y". Step 5 sets the same Q at the end of the body, so an appended column leaves a
        // closing separator and the next append comes through this branch with an empty P.
        Q = sep;
    }
    // 5.
    if (a == T.size()) Q = sep;
    // 6. The header grows to i separators and takes the name behind the i-th.
    if (a > 0) {
        // The loop below looks only at characters that are there, so an empty header would never
        // grow. For body "x" and an empty header i is 1, and the header becomes ";C;": the column
        // of "x" keeps an empty name.
        if (H.isEmpty()) H = sep;
        // j counts the header's separators as i counts those of the body. i is at least 1 here,
        // because with a > 0 there is either a separator on the left or the one step 4 added. The
        // loop relies on this: with i = 0 the two would never meet and the header would grow
        // without end.
        int j = 0;
        for (int k = 0; k < H.size(); ++k) {
            // The order of the two conditions matters: j moves on only when the character is a
            // separator.
            if (H[k] == sep && ++j == i) {
                // The name brings its own separator, which divides it from the name that follows
                // or closes the header: "A;" with i = 1 becomes "A;C;".
                H.insert(k + 1, caption + sep);
                // This is the loop's only way out. The line at the end of the loop adds a
                // separator each time k reaches the last character, so without the break it would
                // go on padding after the name was placed.
                break;
            }
            // Pads a header that has fewer columns than the body. H.size() is read again on each
            // pass, so the separator added here is the next character examined. Header "A" with i
            // = 3 grows to "A;", "A;;" and "A;;;", and then takes the name as "A;;;C;".
            if (k == H.size() - 1) H += sep;
        }
    } else {
        // At offset 0 the new column becomes the first, so its name goes in front of the others
        // and i is not used. An empty body also ends up here, however the macro was inserted: with
        // an empty header the results are "C;" and "M;".
        H = caption + sep + H;
        // Step 4 treats offset 0 like a missing separator and fills P. Kept, it would put an empty
        // column first and shift the macro to the second: ";M;x" in place of "M;x", no longer
        // under its name.
        P.clear();
        Q = sep;
    }
    // 7.
    return {H, a, P + macro + Q};
}

// Flattens the table into a list in display order, each node with its depth, caption and code. A
// node belongs to the nearest earlier node of smaller depth, so the list must be read in order.
// The first date macro yields three nodes: "Разное" at depth 0, "вставка текущей даты" at depth 1,
// both with code -1, and "[HV_DATE_YY]" at depth 2 with code 7779.
QList<MacroTreeNode> macrotree()
{
    QList<MacroTreeNode> nodes;
    // The headings of the previous row. They start empty, which differs from the first row's
    // group, so the first node is a group heading.
    QString group, subgroup;
    for (const MacroEntry& e : entries) {
        const QString g = QString::fromUtf16(e.group);
        const QString s = QString::fromUtf16(e.subgroup);
        // Only neighbouring rows are compared, so the rows of a group have to stand together in
        // the table; a row placed elsewhere would open a second heading with the same name.
        if (g != group) {
            group = g;
            // Forgetting the subgroup makes a new group repeat the heading even if its first
            // subgroup has the same name as the last one of the group before.
            subgroup.clear();
            nodes.append({0, g, -1});
        }
        if (s != subgroup) {
            // A change to an empty subgroup is remembered too, though it adds no node. If the
            // earlier subgroup came back after such rows, it would get a new heading and its
            // macros would not hang under the wrong parent.
            subgroup = s;
            if (!s.isEmpty()) nodes.append({1, s, -1});
        }
        // A macro without a subgroup sits directly under its group at depth 1, next to the
        // subgroup headings. In "Разное" such rows come last: "<HV_DOCURL!>" at depth 1 ends the
        // subgroup before it, whose macros are at depth 2.
        nodes.append({s.isEmpty() ? 1 : 2, QString::fromUtf16(e.caption), e.code});
    }
    return nodes;
}

} // namespace hv::setup
