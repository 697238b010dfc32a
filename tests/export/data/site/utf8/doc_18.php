<html><head><meta http-equiv="Content-Type" content="text/html; charset=utf-8" />

<title>Документ номер 18 | Сайт &lt;тест></title></head><body>
<ul><li><a href="index.php" title="Новости">Новости</a></li>
<li>&nbsp;&nbsp&nbsp;- <a href="cat_1.php" title="Архив">Архив</a></li>
<li>&nbsp;&nbsp&nbsp;&nbsp;&nbsp&nbsp;- <a href="cat_2.php" title="2020">2020</a></li>
<li><a href="cat_3.php" title="Только группы">Только группы</a></li>
<li><a href="cat_4.php" title="Большая группа">Большая группа</a></li>
<li><a href="sitemap.php">Site map</a></li>
</ul>
<!-- custom -->
|Документ номер 18||строка 1
</body></html>
