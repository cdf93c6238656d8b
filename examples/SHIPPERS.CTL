; Shipping methods of the Old Mill craft shop.
; Each record: name, price A, weight A (lb), price B, weight B (lb).
Parcel post
3.50
2
7.00
10
&
Express courier
9.75
5
18.50
20
&
Collect at the shop
0
100
0
100
&
