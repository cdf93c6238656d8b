; Varnook catalog of the Old Mill craft shop.
; Each item: category, description, price, weight (lb), then up to six notes.
; Close every item with a line that starts with "&".
*
* ---- Yarn ----
Yarn
Merino wool skein, 100 g, forest green
6.95
0.25
Machine washable at 30 degrees.
Dye lot may vary slightly.
&
Yarn
Alpaca blend skein, 50 g, natural cream
8.50
0.13
Soft, warm and light.
&
Yarn
Cotton dishcloth yarn, 4 colours
4.25
0.20
&
* ---- Needles and hooks ----
Needles
Bamboo knitting needles, 4 mm pair
5.75
0.05
Length 35 cm.
&
Needles
Circular needle set, 9 sizes, with case
32.00
0.60
Sizes 2.5 mm to 6 mm.
Interchangeable cables of 60, 80 and 100 cm.
; the case colour changes with each batch
Zippered case included.
&
Hooks
Aluminium crochet hooks, set of 8
12.40
0.15
&
* ---- Patterns ----
Patterns
Fisherman's sweater pattern booklet
3.50
0.10
Sizes S to XXL.
Skill level: intermediate.
&
Patterns
Baby blanket patterns, 12 designs
4.99
0.12
&
* ---- Tools ----
Tools
Wooden yarn swift, table clamp
45.00
1.80
Opens to 60 cm.
Ships partly assembled.
Clamp fits tables up to 5 cm thick.
&
Tools
Ball winder, hand operated
24.95
0.90
&
Tools
Stitch markers, pack of 50
2.25
0.02
Assorted colours.
&
* ---- Gifts ----
Gifts
Gift voucher, any amount from 10
10.00
0
Sent by post on card.
Choose the amount at checkout.
Valid for two years.
Can be used in the shop or by mail order.
Not exchangeable for cash.
One voucher per order.
&
